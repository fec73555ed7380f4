// The order in which an evaluated object lists its dynamic members: the order its model
// declares them (a base model's members first, source order within each model), then the
// members no declaration names, in the order first stored.

#include "LoadFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

std::vector<std::string> memberNames(const Core::Object& object)
{
    std::vector<std::pair<std::string, Core::Any>> entries;
    object.extractEntriesTo(entries);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    return names;
}

// Members m<count-1> ... m0 in source order, each read from the one after it, so they are
// evaluated and stored last to first.
std::string readBackwards(const std::string& model, int count)
{
    std::string text = model;
    for (int i = count - 1; i > 0; --i) {
        text += "    m" + std::to_string(i) + " is Real: m" + std::to_string(i - 1) + " + 1\n";
    }
    return text + "    m0 is Real: 1\n";
}

struct OrderCase {
    std::string name;
    std::string text;
    std::string holder; // dotted path from the root; empty for the root
    std::vector<std::string> expected;
};

void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

class MemberOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(MemberOrder, FollowsTheDeclarations)
{
    const auto& c = GetParam();
    const auto loaded = loadText(c.text);
    ASSERT_TRUE(loaded.root);
    ASSERT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    const auto holder = c.holder.empty() ? loaded.root : loaded.root->resolveObjectPath(c.holder);
    ASSERT_TRUE(holder);
    EXPECT_EQ(memberNames(*holder), c.expected);
}

// Models whose members are stored in another order than declared: A and B declare the same
// names in opposite orders, C and D names whose texts run together alike ("xy" "z", "x" "yz").
const std::string shapes = "A:\n    y is Real: x + 1\n    x is Real: 1\n"
                           "B:\n    x is Real: y + 1\n    y is Real: 1\n"
                           "C:\n    xy is Real: z + 1\n    z is Real: 1\n"
                           "D:\n    x is Real: yz + 1\n    yz is Real: 1\n"
                           "M:\n    a is A\n    b is B\n    c is C\n    d is D\n    a2 is A\n";

std::vector<std::string> backwardsNames(int count)
{
    std::vector<std::string> names;
    for (int i = count - 1; i >= 0; --i) {
        names.push_back("m" + std::to_string(i));
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Models, MemberOrder,
    ::testing::Values(
        OrderCase{"ManyMembersStoredLastToFirst", readBackwards("M:\n", 64), "",
                  backwardsNames(64)},
        OrderCase{"BaseMembersFirstAndARedefinedOneKeepsItsPlace",
                  "Base:\n    zeta is Real: alpha\n    alpha is Real: 1\n"
                  "M is Base:\n    omega is Real: 2\n    zeta: 3\n    beta is Real: omega\n",
                  "", std::vector<std::string>{"zeta", "alpha", "omega", "beta"}},
        OrderCase{"TraitMembersBeforeTheModelsOwn",
                  "trait U:\n    u is Real: 1\ntrait T is U:\n    t is Real: 2\n"
                  "M:\n    z is Real: t\n    with T\n    a is Real: u\n",
                  "", std::vector<std::string>{"u", "t", "z", "a"}},
        OrderCase{
            "AnIndentedBlocksMembersAfterTheDeclarationsInSourceOrder",
            "Part:\n    own is Real: 1\n"
            "M:\n    part is Part:\n        z is Real: part.y + 1\n        y is Real: part.own\n"
            "        x is Real: 3\n",
            "part", std::vector<std::string>{"own", "z", "y", "x"}},
        OrderCase{"MembersNoDeclarationNamesLastInTheOrderStored",
                  "Part:\n    own is Real: 1\n"
                  "M:\n    part is Part\n    part.late is Real: part.early + 1\n"
                  "    part.early is Real: 2\n",
                  "part", std::vector<std::string>{"own", "early", "late"}},
        OrderCase{"NamesYThenX", shapes, "a", std::vector<std::string>{"y", "x"}},
        OrderCase{"TheSameNamesXThenY", shapes, "b", std::vector<std::string>{"x", "y"}},
        OrderCase{"NamesXyThenZ", shapes, "c", std::vector<std::string>{"xy", "z"}},
        OrderCase{"NamesXThenYzRunTogetherAlike", shapes, "d", std::vector<std::string>{"x", "yz"}},
        OrderCase{"AnotherObjectOfTheFirstModel", shapes, "a2",
                  std::vector<std::string>{"y", "x"}}),
    [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::test
