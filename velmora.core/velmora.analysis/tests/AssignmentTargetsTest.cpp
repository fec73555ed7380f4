/*
 * Checks what the analysis passes bind to assignments: the value filled in for a member of const
 * model type, and the declarations that a target name denotes. The tests run small texts through
 * the harness, in most cases only up to the pass in question, and then compare errors or node
 * pointers. Tests of successful binding first require an empty error list, so that a text that
 * failed to parse shows up as such and not as a puzzling lookup result.
 */
#include "AnalysisPassesHarness.h"

#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/MemberAccess.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A member whose type is a const model and that has no value gets one that names the model. C lies
// in Ns.Sub, so its value is a member access with the full path; D has no namespace, so a single
// identifier is enough. The written value of e stays as it is, and p gets none because P is not
// const.
TEST(BindImplicitRhsTest, ValuelessConstModelDeclarationsNameTheModel)
{
    AnalysisRun run(
        {{"const C:\n    v is Real: 1\n", "c.velmora", {"Ns", "Sub"}, "Ns"},
         {"const D:\n    w is Real: 1\nP:\n    q is Real\n"
          "M:\n    c is Ns.Sub.C\n    d is D\n    e is D: other\n    p is P\n    other is D\n"}},
        Step::BindImplicitRhs);
    ASSERT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());

    const auto c = run.assignment("M", "c", 1)->getValue();
    ASSERT_TRUE(c && c->asMemberAccess());
    EXPECT_EQ(c->asMemberAccess()->getPath(false, false), "Ns.Sub.C");
    EXPECT_EQ(c->asMemberAccess()->getName().line, 1u); // the model's own name token

    const auto d = run.assignment("M", "d", 1)->getValue();
    ASSERT_TRUE(d && d->asConstant());
    EXPECT_EQ(d->asConstant()->getToken().text, "D");
    EXPECT_EQ(d->asConstant()->getToken().kind, TokenType::Identifier);
    EXPECT_EQ(d->asConstant()->getToken().line, 0u);

    EXPECT_EQ(run.assignment("M", "e", 1)->getValue()->asConstant()->getToken().text, "other");
    EXPECT_EQ(run.assignment("M", "p", 1)->getValue(), nullptr);
}

// Runs all passes up to the default last one, so the filled-in value is typed like a written one.
// The type must be the very node that declares C.
TEST(BindImplicitRhsTest, ImplicitValuesAreTypedAsTheConstModel)
{
    AnalysisRun run("const C:\n    v is Real: 1\nM:\n    c is C\n");
    EXPECT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    EXPECT_EQ(run.assignment("M", "c")->getValue()->getType(), run.model("C"));
}

TEST(BindLhsTypesTest, ReportsTargetsThatDenoteNothing)
{
    struct Case {
        std::string name;
        std::string text;
        std::vector<ReportedError> expected;
    };
    // Positions point at the part that fails. In a.b the error sits at column 7, on b, but carries
    // the whole a.b, while a name inside a block carries just itself. For becomes, Real to Int is
    // accepted and Int to Real is refused at the new type, in column 15; a missing inherited
    // member is reported at the name instead.
    const std::vector<Case> cases{
        {"unknown name", "M:\n    q: 1\n", {{20002, 2, 5, "q"}}},
        {"name under a primitive", "M:\n    a is Real\n    a.b: 1\n", {{20002, 3, 7, "a.b"}}},
        {"unknown member of a model",
         "P:\n    q is Real\nM:\n    a is P\n    a.zz: 1\n",
         {{20002, 5, 7, "a.zz"}}},
        {"nested name under a primitive",
         "M:\n    a is Real\n    a:\n        b: 1\n",
         {{20002, 4, 9, "b"}}},
        {"becomes to a converting type", "A:\n    x is Real\nB is A:\n    x becomes Int\n", {}},
        {"becomes to a wider type",
         "A:\n    x is Int\nB is A:\n    x becomes Real\n",
         {{20005, 4, 15, ""}}},
        {"becomes over a trait member",
         "trait T:\n    x is Real\nM:\n    with T\n    x becomes Int\n",
         {}},
        {"becomes widens a trait member",
         "trait T:\n    x is Int\nM:\n    with T\n    x becomes Real\n",
         {{20005, 5, 15, ""}}},
        {"becomes without an inherited member",
         "A:\n    x is Int\nB is A:\n    y becomes Real\n",
         {{20002, 4, 5, "y"}}},
        {"becomes on a member the base extends",
         "P:\n    q is Real\nQ:\n    r is Real\nA:\n    a is P\n    a.s is Real\nB is A:\n    a "
         "becomes Q\n",
         {{20005, 9, 15, ""}}},
    };
    for (const auto& c : cases) {
        // Stopping after this pass keeps errors of later passes out of the comparison, which is
        // exact: an empty expected list also means that no parse error is allowed.
        AnalysisRun run(c.text, Step::BindLhsTypes);
        EXPECT_EQ(run.errors(), c.expected) << c.name;
    }
}

// The unknown q is reported once, and r inside its block gets neither an error nor a target. The
// failure stays local: a is still valid, and x is checked and reported on its own.
TEST(BindLhsTypesTest, FailedTargetsInvalidateTheAssignmentAndSkipItsBlock)
{
    AnalysisRun run("M:\n    q:\n        r: 1\n    a is Real\n    x becomes Int\n",
                    Step::BindLhsTypes);
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{{20002, 2, 5, "q"}, {20002, 5, 5, "x"}}));
    EXPECT_FALSE(run.assignment("M", "q")->isValid());
    EXPECT_TRUE(
        run.assignment("M", "q")->getNestedAssignments()[0]->getTargetDeclarations().empty());
    EXPECT_TRUE(run.assignment("M", "a")->isValid());
}

class TargetDeclarationsTest : public ::testing::Test {
protected:
    std::vector<NodePtr> declarationsOf(const VarAssignPtr& assignment)
    {
        return assignment->getTargetDeclarations();
    }
};

// The members of B are, from 0 on: y, x: 2, p is P, p.b: 1, the block p, and x becomes Int. C is
// there for contrast, because it sets x without typing it anew.
TEST_F(TargetDeclarationsTest, NamesResolveThroughModelsBasesAndBlocks)
{
    AnalysisRun run("P:\n    b is Real\nA:\n    x is Real\nB is A:\n    y is Real\n    x: 2\n    p "
                    "is P\n    p.b: 1\n"
                    "    p:\n        b: 3\n    x becomes Int\nC is A:\n    x: 2\n",
                    Step::BindLhsTypes);
    ASSERT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto& members = run.model("B")->getMembers();
    const auto inheritedX = run.assignment("A", "x");
    const auto p = run.assignment("B", "p");
    const auto pb = run.assignment("P", "b");

    EXPECT_EQ(declarationsOf(members[0]->asVarAssignment()),
              std::vector<NodePtr>{members[0]}); // y is itself
    // The model's own re-typing of x comes before the inherited declaration.
    EXPECT_EQ(declarationsOf(members[1]->asVarAssignment()), std::vector<NodePtr>{members[5]});
    // With no typing of its own in C, the same x: 2 reaches the declaration in A.
    EXPECT_EQ(declarationsOf(run.model("C")->getMembers()[0]->asVarAssignment()),
              std::vector<NodePtr>{inheritedX});
    // A dotted target lists a declaration for each of its names in order, p in B and then b in P.
    // The block form below splits this: the block denotes p, and the assignment inside it denotes
    // b.
    EXPECT_EQ(declarationsOf(members[3]->asVarAssignment()), (std::vector<NodePtr>{p, pb}));
    EXPECT_EQ(declarationsOf(members[4]->asVarAssignment()), std::vector<NodePtr>{p});
    EXPECT_EQ(declarationsOf(members[4]->asVarAssignment()->getNestedAssignments()[0]),
              std::vector<NodePtr>{pb});
    // Typing with becomes denotes the inherited member that it changes, whereas y, declared with
    // is, denotes itself.
    EXPECT_EQ(declarationsOf(members[5]->asVarAssignment()), std::vector<NodePtr>{inheritedX});
}

// The enclosing block a.b: has two target names. The name before the last one (a, of type A)
// finds "b.d", which A declares; the last one (b, of type B) finds nothing. The miss must not
// discard what was already found.
TEST_F(TargetDeclarationsTest, DeeperMissInAnEnclosingPathKeepsAnEarlierHit)
{
    AnalysisRun run("B:\n    c is Real\nA:\n    b is B\n    b.d is Real\nM:\n    a is A\n    "
                    "a.b:\n        d: 1\n");
    ASSERT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    // Member 0 is the declaration of a; the block a.b follows it.
    const auto block = run.model("M")->getMembers()[1]->asVarAssignment();
    const auto d = block->getNestedAssignments()[0];
    EXPECT_EQ(declarationsOf(d), std::vector<NodePtr>{run.assignment("A", "b.d")});
    EXPECT_TRUE(d->isValid());
}

// Here d can be found twice: as b.d in A, reached from a, and as d in B, reached from b. The one
// in B counts, since b is the last name of the enclosing path.
TEST_F(TargetDeclarationsTest, DeeperHitInAnEnclosingPathWins)
{
    AnalysisRun run("B:\n    d is Int\nA:\n    b is B\n    b.d is Real\nM:\n    a is A\n    a.b:\n "
                    "       d: 1\n");
    ASSERT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto d = run.model("M")->getMembers()[1]->asVarAssignment()->getNestedAssignments()[0];
    EXPECT_EQ(declarationsOf(d), std::vector<NodePtr>{run.assignment("B", "d")});
}

// The trait member is reached through the use in each model, and there it is its own target. M
// also has a base model, which must not disturb this.
TEST_F(TargetDeclarationsTest, TraitMembersAreBoundInEachUsingModel)
{
    AnalysisRun run(
        "trait T:\n    t is Real\nA:\n    x is Real\nM is A:\n    with T\n    m is Real\n"
        "N:\n    with T\n    n is Real\n",
        Step::BindLhsTypes);
    ASSERT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto inM = run.model("M")->getTraits()[0]->getMembers()[0]->asVarAssignment();
    const auto inN = run.model("N")->getTraits()[0]->getMembers()[0]->asVarAssignment();
    EXPECT_EQ(declarationsOf(inM), std::vector<NodePtr>{inM});
    EXPECT_EQ(declarationsOf(inN), std::vector<NodePtr>{inN});
    EXPECT_TRUE(declarationsOf(run.assignment("T", "t")).empty()); // the trait itself is not bound
}

// The pass gives no target to an assignment that stands outside a model, even one that declares
// its type.
TEST_F(TargetDeclarationsTest, DocumentLevelAssignmentsHaveNone)
{
    AnalysisRun run("x is Real: 1\n", Step::BindLhsTypes);
    EXPECT_TRUE(declarationsOf(run.documentAssignment("x")).empty());
}

} // namespace
} // namespace velmora::test
