// A declaration that reaches into a member of a member with a dotted target (sub.m becomes B)
// evaluates to the same tree, with the same errors, as the same declaration written in the
// member's block (sub is Inner: with m becomes B inside), at any depth of dotting, in the
// model that writes it and in a model holding an instance of that one.

#include "LoadFixture.h"

#include <string>
#include <vector>

namespace velmora::test {
namespace {

// A re-typed member's values win over those of the type it had (x), it brings members of its
// own (z), and a member of a trait type that needs no assignment (source).
const std::string types = "trait T\n"
                          "A:\n"
                          "    x is Real: 1\n"
                          "    y is Real: 10\n"
                          "B is A:\n"
                          "    x: 2\n"
                          "    z is Real: 3\n"
                          "    source is T\n"
                          "Unfinished is A:\n"
                          "    w is Real\n"
                          "Inner:\n"
                          "    m is A\n"
                          "Inner2:\n"
                          "    mid is Inner\n"
                          "    k is Real: 4\n";

struct DottedCase {
    std::string name;
    std::string dotted;
    std::string block;
    std::string model;
    // The error lines both forms report.
    std::vector<std::string> errors;
};

class DottedDeclarations : public ::testing::TestWithParam<DottedCase> {};

TEST_P(DottedDeclarations, EvaluateAsTheBlockForm)
{
    const auto& c = GetParam();
    const std::string uuids = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
    const auto dotted = loadText(types + c.dotted, c.model, uuids);
    const auto block = loadText(types + c.block, c.model, uuids);
    ASSERT_TRUE(dotted.root);
    ASSERT_TRUE(block.root);
    EXPECT_EQ(dotted.errorLines(), c.errors);
    EXPECT_EQ(block.errorLines(), c.errors);
    EXPECT_EQ(dotted.root->toJson(true), block.root->toJson(true));
}

const std::string oneLevelDotted = "Outer:\n"
                                   "    sub is Inner\n"
                                   "    sub.m becomes B\n";
const std::string oneLevelBlock = "Outer:\n"
                                  "    sub is Inner:\n"
                                  "        m becomes B\n";
const std::string twoLevelsDotted = "Outer:\n"
                                    "    sub is Inner2\n"
                                    "    sub.mid.m becomes B:\n"
                                    "        y: 20\n";
const std::string twoLevelsBlock = "Outer:\n"
                                   "    sub is Inner2:\n"
                                   "        mid:\n"
                                   "            m becomes B:\n"
                                   "                y: 20\n";
const std::string holdingModel = "Top:\n"
                                 "    o is Outer\n";

const std::vector<DottedCase> dottedCases = {
    {"OneLevel", oneLevelDotted, oneLevelBlock, "Outer", {}},
    {"OneLevelThroughAnInstance",
     oneLevelDotted + holdingModel,
     oneLevelBlock + holdingModel,
     "Top",
     {}},
    {"OneLevelWrittenBeforeTheMember",
     "Outer:\n"
     "    sub.m becomes B\n"
     "    sub is Inner\n",
     oneLevelBlock,
     "Outer",
     {}},
    {"OneLevelWithAValueBelow",
     "Outer:\n"
     "    sub is Inner\n"
     "    sub.m becomes B\n"
     "    sub.m.z: 30\n",
     "Outer:\n"
     "    sub is Inner:\n"
     "        m becomes B:\n"
     "            z: 30\n",
     "Outer",
     {}},
    {"TwoLevels", twoLevelsDotted, twoLevelsBlock, "Outer", {}},
    {"TwoLevelsThroughAnInstance",
     twoLevelsDotted + holdingModel,
     twoLevelsBlock + holdingModel,
     "Top",
     {}},
    {"OneLevelInsideTheBlock",
     "Outer:\n"
     "    sub is Inner2:\n"
     "        mid.m becomes B:\n"
     "            y: 20\n",
     twoLevelsBlock,
     "Outer",
     {}},
    {"TwoLevelsBesideARetypedMiddle",
     "Outer:\n"
     "    sub is Inner2\n"
     "    sub.mid.m becomes B\n"
     "    sub.mid becomes Inner\n",
     "Outer:\n"
     "    sub is Inner2:\n"
     "        mid becomes Inner:\n"
     "            m becomes B\n",
     "Outer",
     {}},
    {"InADerivedModel",
     "Base:\n"
     "    sub is Inner\n"
     "Outer is Base:\n"
     "    sub.m becomes B\n" +
         holdingModel,
     "Base:\n"
     "    sub is Inner\n"
     "Outer is Base:\n"
     "    sub:\n"
     "        m becomes B\n" +
         holdingModel,
     "Top",
     {}},
    {"MissingAssignmentNamesTheMemberOnce",
     "Outer:\n"
     "    sub is Inner\n"
     "    sub.m becomes Unfinished\n",
     "Outer:\n"
     "    sub is Inner:\n"
     "        m becomes Unfinished\n",
     "Outer",
     {"<no file>:17:5 Missing assignment Outer.sub.m.w, owning model is not complete"}},
};

INSTANTIATE_TEST_SUITE_P(Forms, DottedDeclarations, ::testing::ValuesIn(dottedCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::test
