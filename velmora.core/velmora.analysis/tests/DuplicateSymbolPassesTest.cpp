/*
 * Checks the two passes that reject a name declared twice, one within a single model and the other
 * against names inherited from its bases. The tables run each text up to the pass in question and
 * compare the whole error list, while the remaining tests look at the tree left behind. There the
 * passes differ: the local one removes a repeated method from the model's members but keeps a
 * nested duplicate as invalid, and the global one keeps its offenders in place as invalid.
 */
#include "AnalysisPassesHarness.h"

#include "velmora/Document.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Expected errors hold code, line, column and parameter, and are compared as a complete ordered
// list, so an empty list means that the text must be accepted.
struct DuplicateCase {
    std::string name;
    std::string text;
    std::vector<ReportedError> expected;
};

// The error sits on the later declaration, so three declarations of x give two errors. A nested
// "b" inside "a" and the dotted "a.b" are the same name; the error points at the last segment,
// column 7, but carries the full path.
TEST(InvalidateLocalDuplicateSymbolsTest, LaterDeclarationsOfANameAreReported)
{
    const std::vector<DuplicateCase> cases{
        {"two methods", "M:\n    fn f() -> Real\n    fn f() -> Int\n", {{20006, 3, 8, "f"}}},
        {"method then declaration",
         "M:\n    fn f() -> Real\n    f is Real\n",
         {{20006, 3, 5, "f"}}},
        {"nested then dotted declaration",
         "P:\n    q is Real\nM:\n    a is P:\n        b is Real\n    a.b is Int\n",
         {{20006, 6, 7, "a.b"}}},
        {"three declarations",
         "M:\n    x is Real\n    x is Int\n    x is Bool\n",
         {{20006, 3, 5, "x"}, {20006, 4, 5, "x"}}},
        {"same member in two models", "M:\n    x is Real\nN:\n    x is Real\n", {}},
        {"plain assignments", "M:\n    x is Real\n    x: 1\n    x: 2\n", {}},
    };
    for (const auto& c : cases) {
        AnalysisRun run(c.text, Step::InvalidateLocalDuplicateSymbols);
        EXPECT_EQ(run.errors(), c.expected) << c.name;
    }
}

TEST(InvalidateLocalDuplicateSymbolsTest, FirstOccurrenceStays)
{
    AnalysisRun run("M:\n    fn f() -> Real\n    x is Real\n    fn f() -> Int\n    a:\n        x "
                    "is Int\n        x is Bool\n",
                    Step::InvalidateLocalDuplicateSymbols);
    const auto& members = run.model("M")->getMembers();
    // Four members are written, and the second f is gone, which moves a from index 3 to index 2.
    // The return type checked next shows that the first f survived.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0]->asMethodDeclaration()->getReturnTypeSegments()[0].text, "Real");
    // A nested duplicate stays in its block, invalid.
    const auto& nested = members[2]->asVarAssignment()->getNestedAssignments();
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_TRUE(nested[0]->isValid());
    EXPECT_FALSE(nested[1]->isValid());
}

// An inherited name may be typed again with "becomes" but not with "is", at any distance up the
// base chain. on_init is the one method shown here that may be repeated, and a document-level name
// does not count as inherited.
TEST(InvalidateGlobalDuplicateSymbolsTest, InheritedNamesMayNotBeDeclaredAgain)
{
    const std::vector<DuplicateCase> cases{
        {"declaration redeclared with is",
         "A:\n    x is Real\nB is A:\n    x is Int\n",
         {{20006, 4, 5, "x"}}},
        {"declaration re-typed with becomes",
         "A:\n    x is Real\nB is A:\n    x becomes Int\n",
         {}},
        {"method redefined",
         "A:\n    fn f() -> Real\nB is A:\n    fn f() -> Real\n",
         {{20006, 4, 8, "f"}}},
        {"initialisation hook overridden", "A:\n    fn on_init()\nB is A:\n    fn on_init()\n", {}},
        {"method named like an inherited declaration",
         "A:\n    x is Real\nB is A:\n    fn x() -> Real\n",
         {{20006, 4, 8, "x"}}},
        {"symbol of the base's base",
         "A:\n    x is Real\nB is A:\n    y is Real\nC is B:\n    x is Int\n",
         {{20006, 6, 5, "x"}}},
        {"document-level assignment", "x is Real: 1\nA:\n    x is Real\n", {}},
    };
    for (const auto& c : cases) {
        AnalysisRun run(c.text, Step::InvalidateGlobalDuplicateSymbols);
        EXPECT_EQ(run.errors(), c.expected) << c.name;
    }
}

TEST(InvalidateGlobalDuplicateSymbolsTest, OffendersAreInvalidated)
{
    AnalysisRun run("A:\n    x is Real\n    fn f() -> Real\nB is A:\n    x is Int\n    fn f() -> "
                    "Real\n    y is Real\n",
                    Step::InvalidateGlobalDuplicateSymbols);
    const auto& members = run.model("B")->getMembers();
    // All three members are still there, unlike after the local pass; only x and f lose their
    // validity.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_FALSE(members[0]->isValid());
    EXPECT_FALSE(members[1]->isValid());
    EXPECT_TRUE(members[2]->isValid());
}

} // namespace
} // namespace velmora::test
