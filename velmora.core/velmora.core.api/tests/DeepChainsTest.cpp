// Chains of models deeper than the symbol tree may grow are refused with a numbered error at the
// model where they first go too deep, never a crash, whether the model loaded uses them or not;
// chains within the limit load.

#include "LoadFixture.h"

#include "velmora/NestingDepth.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <functional>
#include <iterator>
#include <ostream>
#include <string_view>

namespace velmora::test {
namespace {

// `head`, then `link` for each level i from `first` to `last`, with i in place of {0} and i - 1
// in place of {1}.
std::string chain(std::string head, std::size_t first, std::size_t last, std::string_view link)
{
    auto out = std::back_inserter(head);
    for (std::size_t i = first; i <= last; ++i) {
        fmt::format_to(out, fmt::runtime(link), i, i - 1);
    }
    return head;
}

// M0 holds x; each M{i} extends M{i-1}. The model loaded is the last, M{levels}.
std::string inheritanceChain(std::size_t levels)
{
    return chain("M0:\n    x is Real: 1\n", 1, levels, "M{0} is M{1}\n");
}

// M0 holds x0; each M{i} extends M{i-1} with a member x{i} of its own, and M{redeclaring}
// declares x0 again, which the analysis would report were the chain not refused first.
std::string inheritanceChainWithMembers(std::size_t levels, std::size_t redeclaring)
{
    constexpr std::string_view link = "M{0} is M{1}:\n    x{0} is Real: {0}\n";
    return chain("M0:\n    x0 is Real: 0\n", 1, redeclaring, link) + "    x0 is Real: 1\n" +
           chain("", redeclaring + 1, levels, link);
}

// The trait T0 holds x; each trait T{i} extends T{i-1}, and U implements T{levels}. The model
// loaded, the last, uses none of them.
std::string unusedTraitChain(std::size_t levels)
{
    return chain("trait T0:\n    x is Real: 1\n", 1, levels, "trait T{0} is T{1}\n") +
           fmt::format("U:\n    with T{}\n    y is Real: 1\nMain:\n    y is Real: 1\n", levels);
}

// Each C{i} holds a C{i+1}; C{levels} holds x. The model loaded is C0.
std::string compositionChain(std::size_t levels)
{
    std::string text;
    auto out = std::back_inserter(text);
    for (std::size_t i = 0; i < levels; ++i) {
        fmt::format_to(out, "C{}:\n    c is C{}\n", i, i + 1);
    }
    fmt::format_to(out, "C{}:\n    x is Real: 1\n", levels);
    return text;
}

const std::string tooDeep =
    "Models nested too deeply: bases, traits and attribute types reach more than 512 levels";

// A case's text is written when its test runs: the longest take a quarter of a second to write,
// which every process of this program would spend at its start were they written with the table.
struct ChainCase {
    std::string name;
    std::function<std::string()> text;
    std::optional<std::string> model;
    // The one error line expected, or empty for a load without errors.
    std::string error;
};

// A base adds one level and an attribute two (the attribute and its model): an inheritance
// chain of 511 models over the one holding x reaches 512 levels, a composition chain of 255.
const std::vector<ChainCase> chainCases = {
    {"InheritanceAtTheLimit",
     [] { return inheritanceChain(Analysis::maxNestingDepth - 1); },
     {},
     ""},
    {"CompositionAtTheLimit", [] { return compositionChain((Analysis::maxNestingDepth - 1) / 2); },
     "C0", ""},
    // M512 reaches 513 levels; its line is 512 + 2.
    {"InheritanceOfTenThousand",
     [] { return inheritanceChain(10000); },
     {},
     "<no file>:514:1 " + tooDeep},
    // C9744 is the first of 256 models above the last one; each model takes two lines.
    {"CompositionOfTenThousand", [] { return compositionChain(10000); }, "C0",
     "<no file>:19489:1 " + tooDeep},
    // M512 stands on line 2 * 512 + 1; the chain is refused before its members are compared
    // with those of its bases.
    {"InheritanceWithMembersOfTenThousand",
     [] { return inheritanceChainWithMembers(10000, 1000); },
     {},
     "<no file>:1025:1 " + tooDeep},
    // A model that is not loaded is measured too: the analysis of its files walks it.
    {"UnusedInheritanceOfTenThousand",
     [] { return inheritanceChain(10000) + "Main:\n    y is Real: 1\n"; },
     {},
     "<no file>:514:1 " + tooDeep},
    // T512, on line 514, is refused before the trait is taken over by U, a step per base trait.
    {"UnusedTraitOfAHundredThousand",
     [] { return unusedTraitChain(100000); },
     {},
     "<no file>:514:7 " + tooDeep},
};

void PrintTo(const ChainCase& c, std::ostream* out)
{
    *out << c.name;
}

class DeepChains : public ::testing::TestWithParam<ChainCase> {};

TEST_P(DeepChains, LoadWithinTheLimitAndAreRefusedAtTheFirstModelBeyondIt)
{
    const auto& c = GetParam();
    const auto loaded = loadText(c.text(), c.model);
    if (c.error.empty()) {
        EXPECT_THAT(loaded.errorLines(), ::testing::IsEmpty());
        ASSERT_TRUE(loaded.root);
        EXPECT_FALSE(loaded.root->getUuid().empty());
        return;
    }
    EXPECT_THAT(loaded.errorLines(), ::testing::ElementsAre(c.error));
    EXPECT_FALSE(loaded.root);
}

INSTANTIATE_TEST_SUITE_P(Chains, DeepChains, ::testing::ValuesIn(chainCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::test
