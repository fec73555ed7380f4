/*
 * Runs short model texts through the analysis up to a chosen step and checks what it reports and
 * what it leaves in the tree. Table-driven tests compare complete error lists, while the others
 * inspect one run more closely: bound types, registered symbols, and members that were dropped or
 * marked invalid. The last group calls the lookup functions directly on the context that a
 * finished run has filled, so the step given to the run decides what those lookups can find.
 * Expected positions are counted by hand from the text, with lines and columns starting at 1.
 */
#include "AnalysisPassesHarness.h"

#include "velmora/AnalysisContextLookups.h"
#include "velmora/ArrayType.h"
#include "velmora/Document.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// One row of a table. An empty `expected` states that the text must pass without errors, so
// accepted input is tested the same way as rejected input.
struct ErrorCase {
    std::string name;
    std::string text;
    std::vector<ReportedError> expected;
};

// Each case gets its own AnalysisRun, so models declared by one text are not in the run of the
// next. The whole lists are compared, so an extra, missing or reordered error fails the case.
// EXPECT lets the remaining cases run, and the streamed name tells which row failed.
void expectErrors(const std::vector<ErrorCase>& cases, Step last)
{
    for (const auto& c : cases) {
        AnalysisRun run(c.text, last);
        EXPECT_EQ(run.errors(), c.expected) << c.name;
    }
}

// An error points at the offending token: in "    fn f(a: Foo)" the type Foo starts at column 13.
// An unknown type is reported as its tokens joined by dots, so Foo[] reads "Foo.[.]". A base cycle
// is reported once, on the model whose base closes it, followed by the chain of bases: with A is
// C, B is A and C is B, the error sits on C and lists "C, B, A".
TEST(Pass1Test, ReportsWhatItCannotBind)
{
    expectErrors(
        {
            {"base model not found", "B is Missing:\n    x is Real\n", {{20001, 1, 6, "Missing"}}},
            {"dotted base path",
             "B is Lib.Missing:\n    x is Real\n",
             {{20001, 1, 6, "Lib.Missing"}}},
            {"trait name not found",
             "M:\n    with Nothing\n    x is Real\n",
             {{20001, 2, 10, "Nothing"}}},
            {"parameter type", "M:\n    fn f(a: Foo) -> Real\n", {{20001, 2, 13, "Foo"}}},
            {"return type", "M:\n    fn f() -> Foo\n    x is Real\n", {{20001, 2, 15, "Foo"}}},
            {"declaration type", "M:\n    x is Foo\n    y is Real\n", {{20001, 2, 10, "Foo"}}},
            {"array of an unknown type",
             "M:\n    xs is Foo[]\n    y is Real\n",
             {{20001, 2, 11, "Foo.[.]"}}},
            {"primitive names are case-sensitive",
             "M:\n    x is real\n    y is Real\n",
             {{20001, 2, 10, "real"}}},
            {"member of the model's own type",
             "M:\n    a is M\n    y is Real\n",
             {{20001, 2, 10, "M"}}},
            {"repeated parameter name",
             "M:\n    fn f(a: Real, a: Int) -> Real\n",
             {{20006, 2, 19, "a"}}},
            {"non-const model extends const model",
             "const C:\n    v is Real\nD is C:\n    w is Real\n",
             {{20013, 3, 1, ""}}},
            {"const model extends const model",
             "const C:\n    v is Real\nconst D is C:\n    w is Real\n",
             {}},
            {"unary plus overload", "operator +(a: Real) -> Real\n", {{20010, 1, 10, ""}}},
            {"minus with up to two parameters",
             "operator -() -> Real\noperator -(a: Real) -> Real\noperator -(a: Int, b: Int) -> "
             "Int\n",
             {}},
            {"overload return type",
             "operator *(a: Real, b: Real) -> Foo\n",
             {{20001, 1, 33, "Foo"}}},
            {"model is its own base", "A is A:\n    z: 1\n", {{30004, 1, 1, "A"}}},
            {"two models extend each other",
             "A is B:\n    x is Real\nB is A:\n    y is Real\n",
             {{30004, 3, 1, "B, A"}}},
            {"cycle of three",
             "A is C:\n    x is Real\nB is A:\n    y is Real\nC is B:\n    z is Real\n",
             {{30004, 5, 1, "C, B, A"}}},
        },
        Step::BindDeclaredTypes);
}

// An unresolved declared type or return type removes the member from the model and leaves no
// symbol, and so does a member of the model's own type. Six lines of text therefore leave two
// members, g and y, in source order.
TEST(Pass1Test, InvalidatedMembersAreDroppedAndNotRegistered)
{
    AnalysisRun run("M:\n    x is Foo\n    fn f() -> Foo\n    fn g(a: Foo) -> Real\n    a is M\n   "
                    " y is Real\n",
                    Step::BindDeclaredTypes);
    const auto m = run.model("M");
    // The size is asserted, not just expected, because the next checks index into the list.
    ASSERT_EQ(m->getMembers().size(), 2u);
    EXPECT_EQ(m->getMembers()[0]->asMethodDeclaration()->getName(),
              "g"); // a bad parameter type is kept
    EXPECT_EQ(m->getMembers()[1]->asVarAssignment()->getName(), "y");
    EXPECT_FALSE(m->hasSymbol("x"));
    EXPECT_FALSE(m->hasSymbol("f"));
    EXPECT_FALSE(m->hasSymbol("a"));
    EXPECT_TRUE(m->hasSymbol("g"));
    EXPECT_TRUE(m->hasSymbol("y"));
}

// Three parameters named a give three errors, which fits one report per equal pair, placed at the
// later one: first and second at column 19, first and third at 27, second and third at 27 again.
// The first parameter stays valid, and the list keeps all three.
TEST(Pass1Test, RepeatedParameterIsInvalidatedButItsMethodStays)
{
    AnalysisRun run("M:\n    fn f(a: Real, a: Int, a: Bool) -> Real\n", Step::BindDeclaredTypes);
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{
                                {20006, 2, 19, "a"}, {20006, 2, 27, "a"}, {20006, 2, 27, "a"}}));
    const auto f = run.member("M", "f");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isValid());
    EXPECT_TRUE(run.model("M")->hasSymbol("f"));
    const auto& parameters = f->asMethodDeclaration()->getParameters();
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_TRUE(parameters[0]->isValid());
    EXPECT_FALSE(parameters[1]->isValid());
    EXPECT_FALSE(parameters[2]->isValid());
}

// T is declared after B, which uses it, so binding must not depend on source order. Types are
// compared by identity with the models and the context's primitives. The return type of make is B
// itself, which is allowed, whereas a member of the model's own type is an error.
TEST(Pass1Test, BindsTypesAndRegistersSymbols)
{
    AnalysisRun run(
        "P:\n    q is Real\nB is P:\n    with T\n    x is Real\n    xs is Real[]\n    p is P:\n"
        "        q: 2\n    a.b is Real\n    static fn make(v: Int) -> B\n"
        "trait T:\n    t is Real\n",
        Step::BindDeclaredTypes);
    EXPECT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto b = run.model("B");
    EXPECT_EQ(b->getBaseModel(), run.model("P"));
    EXPECT_EQ(b->getTraits()[0]->getTraitModel(), run.model("T"));
    EXPECT_EQ(run.assignment("B", "x")->getType(), run.context->Real);

    const auto array = run.assignment("B", "xs")->getType()->asArrayType();
    ASSERT_TRUE(array);
    EXPECT_EQ(array->getElementType(), run.context->Real);

    const auto make = run.member("B", "make")->asMethodDeclaration();
    EXPECT_EQ(make->getReturnType(), b);
    EXPECT_EQ(make->getParameters()[0]->getType(), run.context->Int);
    // A dotted declaration is registered under its full path, "a.b", and p is registered although
    // it has a nested body.
    for (const auto name : {"x", "xs", "p", "a.b", "make"}) {
        EXPECT_TRUE(b->hasSymbol(name)) << name;
    }
    EXPECT_FALSE(b->hasSymbol("p.q")); // a plain nested assignment declares nothing
}

// The cycle is broken at one link. A keeps B as its base, and B, the model that carries the error,
// loses its own, so a walk from A through the bases ends at B.
TEST(Pass1Test, ModelOnABaseCycleKeepsNoBase)
{
    AnalysisRun run("A is B:\n    x is Real\nB is A:\n    y is Real\n", Step::BindDeclaredTypes);
    EXPECT_EQ(run.model("A")->getBaseModel(), run.model("B"));
    EXPECT_EQ(run.model("B")->getBaseModel(), nullptr);
}

TEST(Pass1Test, WholeAnalysisOfASelfExtendingModelEnds)
{
    // No last step is given, so the later steps run too and must cope with a model whose base was
    // cleared. The second error, on z, shows that they did go on after the cycle was reported.
    AnalysisRun run("A is A:\n    z: 1\n");
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{{30004, 1, 1, "A"}, {20002, 2, 5, "z"}}));
    EXPECT_EQ(run.model("A")->getBaseModel(), nullptr);
}

// Overloads clash when their operator and parameter count agree and the parameter types convert:
// (Int, Real) clashes with (Real, Real) because Int converts to Real, while String and Bool keep a
// pair apart. The return type does not count, as the last row shows with Real and Int. Both
// overloads are reported, at the operator token in column 10.
TEST(Pass2Test, ReportsBothOverloadsOfADuplicatePair)
{
    expectErrors(
        {
            {"same signature",
             "operator +(a: Real, b: Real) -> Real\noperator +(a: Real, b: Real) -> Real\n",
             {{20011, 1, 10, ""}, {20011, 2, 10, ""}}},
            {"one parameter type converts",
             "operator *(a: Int, b: Real) -> Real\noperator *(a: Real, b: Real) -> Real\n",
             {{20011, 1, 10, ""}, {20011, 2, 10, ""}}},
            {"different operators",
             "operator +(a: Real, b: Real) -> Real\noperator -(a: Real, b: Real) -> Real\n",
             {}},
            {"different arities",
             "operator -(a: Real) -> Real\noperator -(a: Real, b: Real) -> Real\n",
             {}},
            {"unrelated types",
             "operator +(a: Real, b: String) -> Real\noperator +(a: Real, b: Bool) -> Real\n",
             {}},
            {"no parameters, whatever the operators",
             "operator -() -> Real\noperator -() -> Int\n",
             {{20011, 1, 10, ""}, {20011, 2, 10, ""}}},
        },
        Step::CheckDuplicateOperators);
}

TEST(Pass2Test, DuplicatesAcrossDocumentsAreReportedInEach)
{
    const std::string vec = "Vec3:\n    x is Real\n";
    const std::string plus = "operator +(a: Real, b: Vec3) -> Vec3\n";
    AnalysisRun run({{vec + plus, "first.velmora"}, {plus, "second.velmora"}},
                    Step::CheckDuplicateOperators);
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{{20011, 3, 10, "", "first.velmora"},
                                                        {20011, 1, 10, "", "second.velmora"}}));
    // Overloads found to be duplicates stay in their documents and are only marked invalid, so
    // they can still be reached by index after this step.
    EXPECT_FALSE(run.document(0)->getMembers()[1]->isValid());
    EXPECT_FALSE(run.document(1)->getMembers()[0]->isValid());
}

// W extends V, so a W argument fits a V parameter, while Real does not. The parameter count
// matters as well: the one-parameter minus is found by the unary lookup but not by the binary one.
TEST(AnalysisContextLookupsTest, OperatorOverloadsMatchByConversion)
{
    AnalysisRun run("V:\n    x is Real\nW is V:\n    y is Real\noperator +(a: V, b: V) -> V\n"
                    "operator -(a: V) -> V\noperator *(a: Real, b: Foo) -> V\n",
                    Step::CheckDuplicateOperators);
    const auto v = run.model("V");
    const auto w = run.model("W");
    const auto plus = run.document()->getMembers()[2]->asOperatorOverload();
    const auto minus = run.document()->getMembers()[3]->asOperatorOverload();
    EXPECT_EQ(Analysis::findBinaryOperatorOverload(*run.context, "+", w, v), plus);
    EXPECT_EQ(Analysis::findBinaryOperatorOverload(*run.context, "+", v, run.context->Real),
              nullptr);
    EXPECT_EQ(Analysis::findBinaryOperatorOverload(*run.context, "-", v, v), nullptr);
    EXPECT_EQ(Analysis::findUnaryOperatorOverload(*run.context, "-", w), minus);
    EXPECT_EQ(Analysis::findUnaryOperatorOverload(*run.context, "+", w), nullptr);
    // An overload whose parameter type is unbound matches nothing.
    EXPECT_EQ(Analysis::findBinaryOperatorOverload(*run.context, "*", run.context->Real, v),
              nullptr);
}

TEST(AnalysisContextLookupsTest, ResolvesPrimitiveArrayAndModelPaths)
{
    // The two documents differ in setup: the first is tied to Math, the second is not. From the
    // second, Vec3 is found as Math.Vec3, and the bare name gives null.
    AnalysisRun run(
        {{"Vec3:\n    x is Real\n", "math.velmora", {"Math"}, "Math"}, {"M:\n    v is Real\n"}},
        Step::CollectVisibleSymbols);
    const auto document = run.document(1);
    const auto id = [](const std::string& text) { return Token::identifier(text); };
    EXPECT_EQ(Analysis::resolveType(*run.context, document, std::vector<Token>{id("String")}),
              run.context->String);
    EXPECT_EQ(
        Analysis::resolveType(*run.context, document, std::vector<Token>{id("Math"), id("Vec3")}),
        run.model("Vec3", 0));
    EXPECT_EQ(Analysis::resolveType(*run.context, document, std::vector<Token>{id("Vec3")}),
              nullptr);
    const Token open{TokenType::LeftBracket, "["};
    const Token close{TokenType::RightBracket, "]"};
    // Brackets are passed as separate tokens after the path, and each pair wraps the type once
    // more. Int followed by two pairs becomes Int[][], an array whose element is an array of Int.
    // An unknown element type makes the whole result null, not an array of nothing.
    const auto array = Analysis::resolveType(
        *run.context, document, std::vector<Token>{id("Math"), id("Vec3"), open, close});
    ASSERT_TRUE(array && array->asArrayType());
    EXPECT_EQ(array->getTypeName(), "Math.Vec3[]");
    const auto nested = Analysis::resolveType(
        *run.context, document, std::vector<Token>{id("Int"), open, close, open, close});
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->getTypeName(), "Int[][]");
    EXPECT_EQ(nested->asArrayType()->getElementType()->asArrayType()->getElementType(),
              run.context->Int);
    EXPECT_EQ(
        Analysis::resolveType(*run.context, document, std::vector<Token>{id("Foo"), open, close}),
        nullptr);
    EXPECT_EQ(Analysis::lookupModelDeclaration(document, std::vector<Token>{id("M")}),
              run.model("M", 1));
    EXPECT_EQ(Analysis::getAllDocuments(*run.context),
              (std::vector<DocPtr>{run.document(0), run.document(1)}));
}

} // namespace
} // namespace velmora::test
