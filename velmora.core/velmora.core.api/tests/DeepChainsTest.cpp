// Chains of models deeper than the symbol tree may grow are refused with a numbered error at the
// model where they first go too deep, never a crash; chains within the limit load.

#include "LoadFixture.h"

#include "velmora/NestingDepth.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <iterator>
#include <ostream>

namespace velmora::test {
namespace {

// M0 holds x; each M{i} extends M{i-1}. The model loaded is the last, M{levels}.
std::string inheritanceChain(std::size_t levels)
{
    std::string text = "M0:\n    x is Real: 1\n";
    auto out = std::back_inserter(text);
    for (std::size_t i = 1; i <= levels; ++i) {
        fmt::format_to(out, "M{} is M{}\n", i, i - 1);
    }
    return text;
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

struct ChainCase {
    std::string name;
    std::string text;
    std::optional<std::string> model;
    // The one error line expected, or empty for a load without errors.
    std::string error;
};

// A base adds one level and an attribute two (the attribute and its model): an inheritance
// chain of 511 models over the one holding x reaches 512 levels, a composition chain of 255.
const std::vector<ChainCase> chainCases = {
    {"InheritanceAtTheLimit", inheritanceChain(Analysis::maxNestingDepth - 1), {}, ""},
    {"CompositionAtTheLimit", compositionChain((Analysis::maxNestingDepth - 1) / 2), "C0", ""},
    // M512 reaches 513 levels; its line is 512 + 2.
    {"InheritanceOfTenThousand", inheritanceChain(10000), {}, "<no file>:514:1 " + tooDeep},
    // C9744 is the first of 256 models above the last one; each model takes two lines.
    {"CompositionOfTenThousand", compositionChain(10000), "C0", "<no file>:19489:1 " + tooDeep},
};

void PrintTo(const ChainCase& c, std::ostream* out)
{
    *out << c.name;
}

class DeepChains : public ::testing::TestWithParam<ChainCase> {};

TEST_P(DeepChains, LoadWithinTheLimitAndAreRefusedAtTheFirstModelBeyondIt)
{
    const auto& c = GetParam();
    const auto loaded = loadText(c.text, c.model);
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
