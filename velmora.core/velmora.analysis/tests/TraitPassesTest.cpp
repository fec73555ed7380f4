/*
 * Checks how traits are validated and then expanded into the models that use them. Most tests stop
 * the analysis at the step they examine, or one before it when they call a visitor or helper by
 * hand. Expansion relies on validation: an implementation marked invalid receives neither members
 * nor a base trait. A valid one receives its own copies of the trait's assignments and a nested
 * implementation for the base trait. The last tests cover repeated analysis, cycles of base traits
 * and the release of documents.
 */
#include "AnalysisPassesHarness.h"

#include "velmora/Annotation.h"
#include "velmora/BindTraitsVisitor.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/ValidateTraitsVisitor.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const std::string baseAndTwoChildren = "trait Base:\n    b is Real\n"
                                       "trait T1 is Base:\n    t1 is Real\n"
                                       "trait T2 is Base:\n    t2 is Real\n";

TEST(ValidateTraitsTest, ReportsBrokenTraitRules)
{
    struct Case {
        std::string name;
        std::string text;
        std::vector<ReportedError> expected;
    };
    const std::vector<Case> cases{
        {"trait extends a plain model",
         "P:\n    p is Real\ntrait T is P:\n    t is Real\nM:\n    with T\n    m is Real\n",
         {{20015, 3, 12, "P"}}},
        {"trait names a trait",
         "trait U:\n    u is Real\ntrait T:\n    with U\n    t is Real\n",
         {{20016, 4, 10, ""}}},
        {"name after with is no trait",
         "P:\n    p is Real\nM:\n    with P\n    m is Real\n",
         {{20015, 4, 10, "P"}}},
        {"two traits with a common base",
         baseAndTwoChildren + "M:\n    with T1\n    with T2\n    m is Real\n",
         {{20017, 8, 10, ""}, {20017, 9, 10, ""}}},
        {"a trait together with its own base",
         "trait T1:\n    a is Real\ntrait T2 is T1:\n    b is Real\nM:\n    with T1\n    with T2\n "
         "   m is Real\n",
         {{20017, 7, 10, ""}}},
        {"same trait twice without a base",
         "trait T:\n    a is Real\nM:\n    with T\n    with T\n    m is Real\n",
         {}},
        {"same trait twice with a base",
         baseAndTwoChildren + "M:\n    with T1\n    with T1\n    m is Real\n",
         {{20017, 8, 10, ""}, {20017, 9, 10, ""}}},
        {"conflict with a trait of the base model",
         baseAndTwoChildren +
             "A:\n    with T1\n    a is Real\nB is A:\n    with T2\n    b is Real\n",
         {{20017, 11, 10, ""}}},
        {"unrelated traits",
         "trait U:\n    u is Real\ntrait V:\n    v is Real\nM:\n    with U\n    with V\n    m is "
         "Real\n",
         {}},
    };
    for (const auto& c : cases) {
        AnalysisRun run(c.text, Step::ValidateTraits);
        EXPECT_EQ(run.errors(), c.expected) << c.name;
    }
}

TEST(ValidateTraitsTest, InvalidatesTheOffendingNodes)
{
    // Running one step past validation shows what expansion does with nodes that were already
    // rejected.
    AnalysisRun run(baseAndTwoChildren + "M:\n    with T1\n    with T2\n    m is Real\n"
                                         "P:\n    p is Real\ntrait S is P:\n    s is Real\n",
                    Step::BindTraits);
    const auto m = run.model("M");
    for (const auto& trait : m->getTraits()) {
        EXPECT_FALSE(trait->isValid());
        EXPECT_TRUE(trait->getMembers().empty()); // not expanded
        EXPECT_EQ(trait->getBaseTrait(), nullptr);
    }
    // For a trait with a plain model as its base, the trait declaration itself becomes invalid,
    // not an implementation of it.
    EXPECT_FALSE(run.model("S")->isValid());
}

TEST(ValidateTraitsTest, CommonAncestorIsNotSymmetric)
{
    // Stopping once the declared types are bound gives the traits their base links, which is what
    // the helper is called with here.
    AnalysisRun run("trait T1:\n    a is Real\ntrait T2 is T1:\n    b is Real\nM:\n    with T1\n   "
                    " with T2\n    m is Real\n",
                    Step::BindDeclaredTypes);
    const auto& traits = run.model("M")->getTraits();
    // T2 extends T1, so the answer is true only with T2 as the first argument. This matches the
    // table above, where a trait used together with its own base yields one error and not two.
    EXPECT_TRUE(ValidateTraitsVisitor::haveCommonAncestor(traits[1], traits[0]));
    EXPECT_FALSE(ValidateTraitsVisitor::haveCommonAncestor(traits[0], traits[1]));
}

TEST(BindTraitsTest, CopiesTraitContentIntoEachUser)
{
    AnalysisRun run("trait U:\n    .note: 1\n    u is Real: 1\n"
                    "trait T is U:\n    t is Real: 2\n    fn f() -> Real\n"
                    "M:\n    with T\n    m is Real\nN:\n    with T\n    n is Real\n",
                    Step::BindTraits);
    // The lines below dereference the expanded traits without checks, so the test stops here if
    // the analysis failed.
    ASSERT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto t = run.model("T");
    const auto u = run.model("U");
    const auto inM = run.model("M")->getTraits()[0];
    const auto inN = run.model("N")->getTraits()[0];

    ASSERT_EQ(inM->getMembers().size(), 2u);
    const auto copied = inM->getMembers()[0]->asVarAssignment();
    const auto original = t->getMembers()[0]->asVarAssignment();
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->getName(), "t");
    EXPECT_EQ(copied->getOwningModel(), t); // copies keep their original owners
    EXPECT_EQ(copied->getOwningDocument(), run.document());
    // A copy refers to the same type object as the original; types are not copied along with the
    // assignment.
    EXPECT_EQ(copied->getType(), original->getType());
    EXPECT_EQ(inM->getMembers()[1], t->getMembers()[1]); // methods are shared
    // The annotation belongs to U and must show up on the base implementation only, not on the one
    // for T.
    EXPECT_TRUE(inM->getAnnotations().empty());

    const auto base = inM->getBaseTrait();
    ASSERT_TRUE(base);
    EXPECT_EQ(base->getTraitModel(), u);
    // The implementation of U belongs to the using model M, although the text names U only in the
    // header of T.
    EXPECT_EQ(base->getOwningModel(), run.model("M"));
    EXPECT_EQ(base->getSegments()[0].text, "U");
    ASSERT_EQ(base->getAnnotations().size(), 1u);
    EXPECT_EQ(base->getAnnotations()[0]->getKey().text, "note");
    ASSERT_EQ(base->getMembers().size(), 1u);
    EXPECT_EQ(base->getMembers()[0]->asVarAssignment()->getName(), "u");

    ASSERT_EQ(inN->getMembers().size(), 2u);
    // N has a copy of its own, separate from the one in M.
    EXPECT_NE(inN->getMembers()[0], copied);
}

TEST(BindTraitsTest, ASecondAnalysisTakesTheTraitContentOverOnce)
{
    AnalysisRun run("trait U:\n    .note: 1\n    u is Real: 1\n"
                    "trait T is U:\n    .tag: 2\n    t is Real: u\n    fn f() -> Real\nM:\n    "
                    "with T\n    m is Real\n");
    // Analyses the same trees a second time. If trait content were added to what the first run
    // left, there would be two annotations instead of one and four members instead of two.
    run.analyse();
    ASSERT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto inM = run.model("M")->getTraits()[0];
    EXPECT_EQ(inM->getAnnotations().size(), 1u);
    ASSERT_EQ(inM->getMembers().size(), 2u);
    EXPECT_EQ(inM->getBaseTrait()->getAnnotations().size(), 1u);
    ASSERT_EQ(inM->getBaseTrait()->getMembers().size(), 1u);
    // The fresh copies are bound by the second run.
    const auto t = inM->getMembers()[0]->asVarAssignment();
    // A copied assignment is its own target declaration, not the assignment in T it was copied
    // from.
    EXPECT_EQ(t->getTargetDeclarations(), std::vector<NodePtr>{t});
    // The value still binds to the original u in U and not to the copy held by the base
    // implementation.
    EXPECT_EQ(t->getValue()->asConstant()->getDeclaration(), run.assignment("U", "u"));
}

TEST(BindTraitsTest, ReportsACycleOfBaseTraitsOnce)
{
    // The first type-binding pass keeps bound bases acyclic; link two traits by hand.
    AnalysisRun run(
        "trait A:\n    a is Real\ntrait B:\n    b is Real\nM:\n    with A\n    m is Real\n",
        Step::BindDeclaredTypes);
    const auto a = run.model("A");
    const auto b = run.model("B");
    // With both links set, following the bases from either trait never reaches an end, which the
    // visitor has to notice by itself.
    a->setBaseModel(b);
    b->setBaseModel(a);

    BindTraitsVisitor bind(run.reporter);
    run.document()->accept(bind);
    const auto errors = run.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 30004u);
    EXPECT_EQ(errors[0].line, 1u);
    EXPECT_EQ(errors[0].column, 7u);
    // The error's position is fixed, but the test leaves open which trait the list of the cycle
    // starts with.
    EXPECT_TRUE(errors[0].parameter == "A, B" || errors[0].parameter == "B, A")
        << errors[0].parameter;
    EXPECT_FALSE(a->isValid());
    EXPECT_FALSE(b->isValid());
    // Removes one half of the hand-made cycle, so that B leads to A and the chain ends there.
    a->setBaseModel(nullptr);
}

TEST(BindTraitsTest, TraitsOnABaseCycleAreCaughtByTheFirstPass)
{
    AnalysisRun run("trait A is B:\n    a is Real\ntrait B is A:\n    b is Real\nM:\n    with A\n  "
                    "  m is Real\n");
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{{30004, 3, 7, "B, A"}}));
    const auto expanded = run.model("M")->getTraits()[0];
    ASSERT_TRUE(expanded->getBaseTrait());
    EXPECT_EQ(expanded->getBaseTrait()->getTraitModel(), run.model("B"));
    // A keeps B as its base, but the link from B back to A is gone. The expansion therefore ends
    // after B instead of going round.
    EXPECT_EQ(expanded->getBaseTrait()->getBaseTrait(), nullptr);
}

TEST(BindTraitsTest, AnalysedDocumentsAreReleasedWithTheirRun)
{
    // Copies of base trait members refer to themselves as their declarations; unbinding the
    // documents must reach them through the base trait implementations.
    std::weak_ptr<Document> document;
    {
        AnalysisRun run("trait U:\n    u is Real: 1\ntrait T is U:\n    t is Real: u\nM:\n    with "
                        "T\n    m is Real\n");
        ASSERT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
        // A weak reference does not keep the document alive. After the block it has expired only
        // if no shared owner is left, so a reference cycle through the copied members would show
        // up here.
        document = run.document();
    }
    EXPECT_TRUE(document.expired());
}

} // namespace
} // namespace velmora::test
