/*
 * Checks which types and bindings expressions receive and which errors they cause, by analysing
 * short texts without stopping at an earlier step. Tables compare the exact error list of each
 * text, and the other tests read the type, declaration, method or overload left on the tree.
 * Errors are pinned by line and column, so the indentation and the order of lines inside the texts
 * are part of each expectation.
 */
#include "AnalysisPassesHarness.h"

#include "velmora/Annotation.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Expression.h"
#include "velmora/MemberAccess.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TraitImpl.h"
#include "velmora/Type.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Columns count from 1: in "    y is Real: nope" the value follows 15 characters and is expected
// at column 16. An empty list means that the text must be accepted.
struct ExpressionErrorCase {
    std::string name;
    std::string text;
    std::vector<ReportedError> expected;
};

// Each case gets its own run, so no symbol carries over to the next. The failure is raised inside
// this helper, and the case name is what leads back to the row.
void expectErrors(const std::vector<ExpressionErrorCase>& cases)
{
    for (const auto& c : cases) {
        AnalysisRun run(c.text);
        EXPECT_EQ(run.errors(), c.expected) << c.name;
    }
}

std::string typeName(const ExprPtr& expression)
{
    const auto type = expression ? expression->getType() : TypePtr{};
    return type ? type->getTypeName() : "<none>";
}

// The value of "v is <declared>: <expression>" in a model, with the errors reported for it.
TEST(ExpressionTypesTest, PrimitiveTypingRules)
{
    struct TypingCase {
        std::string expression;
        std::string declared;
        std::string expectedType; // "<none>" when the value is rejected
        // Rows with an accepted value leave this out and thereby demand that no error is reported.
        std::vector<ReportedError> expected = {};
    };
    // "    v is " is 9 columns: the value starts at column 12 plus the declared type's length.
    const std::vector<TypingCase> cases{
        {"1 / 2", "Real", "Real"},
        {"1.0 / 2.0", "Real", "Real"},
        {"1 + 2", "Int", "Int"},
        {"1 * 2", "Int", "Int"},
        {"1 + 2.0", "Real", "Real"},
        {"2.0 + 1", "Real", "Real"},
        {"2.0 - 1 * 3", "Real", "Real"},
        {"1e3", "Real", "Real"},
        {"2E5", "Real", "Real"},
        {"2.5", "Real", "Real"},
        {"10", "Int", "Int"},
        {"1", "Real", "Int"},
        {"-3", "Int", "Int"},
        {"-2.5", "Real", "Real"},
        {"\"a\" + \"b\"", "String", "String"},
        {"\"\"\"long\"\"\"", "String", "String"},
        {"true * false", "Bool", "Bool"},
        {"1.5", "Int", "<none>", {{20005, 2, 15, ""}}},
        {"1 / 1", "Int", "<none>", {{20005, 2, 15, ""}}},
        {"\"s\" + 1", "String", "<none>", {{20005, 2, 18, ""}}},
        {"true + 1", "Bool", "<none>", {{20005, 2, 16, ""}}},
        {"-true", "Bool", "<none>", {{20005, 2, 16, ""}}},
        {"-\"s\"", "String", "<none>", {{20005, 2, 18, ""}}},
        {"[]", "Real[]", "<anonymous array - no type known>"},
        {"[1, 2]", "Real[]", "<anonymous array - no type known>"},
        {"[1, \"a\"]", "Real[]", "<none>", {{20005, 2, 18, ""}}},
        {"[1.5]", "Int[]", "<none>", {{20005, 2, 17, ""}}},
    };
    for (const auto& c : cases) {
        AnalysisRun run("M:\n    v is " + c.declared + ": " + c.expression + "\n");
        const auto v = run.assignment("M", "v");
        // v is dereferenced below, so a missing one has to stop the test; this also skips the
        // remaining cases.
        ASSERT_TRUE(v) << c.expression;
        EXPECT_EQ(run.errors(), c.expected) << c.expression;
        const auto value = v->getValue();
        EXPECT_EQ(value->isValid() ? typeName(value) : "<none>", c.expectedType) << c.expression;
        EXPECT_TRUE(v->isValid())
            << c.expression; // a declaration keeps its type when its value fails
    }
}

// "x: "s"" declares no type of its own and is checked against the Real inherited from A. With its
// value rejected the whole assignment becomes invalid, unlike a declaration with "is".
TEST(ExpressionTypesTest, InvalidValueDropsAPlainAssignment)
{
    AnalysisRun run("A:\n    x is Real\nB is A:\n    x: \"s\"\n");
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{{20005, 4, 8, ""}}));
    EXPECT_FALSE(run.assignment("B", "x")->isValid());
}

// A name resolves to a document symbol or to a member of the model or its bases. A model's own
// name is a value only if the model is const, "this" needs a surrounding model, and a member of a
// plain model cannot be seen from document level.
TEST(ExpressionTypesTest, Identifiers)
{
    expectErrors({
        {"unknown in a model", "M:\n    y is Real: nope\n", {{20002, 2, 16, "nope"}}},
        {"unknown at document level", "y is Real: nope\n", {{20002, 1, 12, "nope"}}},
        {"member of the model", "M:\n    x is Real\n    y is Real: x\n", {}},
        {"member of a base model", "A:\n    x is Real\nB is A:\n    y is Real: this.x + x\n", {}},
        {"const model", "const C:\n    v is Real: 1\nM:\n    c is C: C\n", {}},
        {"non-const model is no value",
         "P:\n    v is Real\nM:\n    c is P: P\n",
         {{20002, 4, 13, "P"}}},
        {"this at document level", "y is Real: this\n", {{20002, 1, 12, "this"}}},
        {"a plain model member is no document symbol",
         "M:\n    x is Real: 1\ny is Real: x\n",
         {{20002, 3, 12, "x"}}},
    });
}

TEST(ExpressionTypesTest, DocumentSymbolWinsOverAMember)
{
    AnalysisRun run("x is String: \"s\"\nM:\n    x is Int: 2\n    y is String: x\n");
    EXPECT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto value = run.assignment("M", "y")->getValue()->asConstant();
    // M has an x of its own, so comparing the declaration itself shows which of the two was
    // chosen.
    EXPECT_EQ(value->getDeclaration(), run.documentAssignment("x"));
}

TEST(ExpressionTypesTest, ThisResolvesAmongMembersAndBases)
{
    AnalysisRun run("A:\n    x is Real\nB is A:\n    y is Real: this.x\n    z is A: this\n");
    EXPECT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto access = run.assignment("B", "y")->getValue()->asMemberAccess();
    // B inherits x without redeclaring it, so the access binds to the declaration in A.
    EXPECT_EQ(access->getDeclaration(), run.assignment("A", "x"));
    const auto self = run.assignment("B", "z")->getValue()->asConstant();
    // The type of "this" is the model it is written in, B, even though z is declared as A; the
    // assignment is accepted because B extends A.
    EXPECT_EQ(self->getType(), run.model("B"));
    EXPECT_EQ(self->getDeclaration(), run.model("B"));
}

// An unknown member is reported at the member name: in "y is Real: p.zz" the value starts at
// column 16 and zz at 18. If the operand itself fails, as in "nope.zz", only the operand is
// reported and no second error follows for the member.
TEST(ExpressionTypesTest, MemberAccess)
{
    expectErrors({
        {"member of an attribute's model",
         "P:\n    q is Real\nM:\n    p is P\n    y is Real: p.q\n",
         {}},
        {"member of a nested model",
         "Q:\n    r is Real\nP:\n    q is Q\nM:\n    p is P\n    y is Real: p.q.r\n",
         {}},
        {"unknown member",
         "P:\n    q is Real\nM:\n    p is P\n    y is Real: p.zz\n",
         {{20004, 5, 18, "zz"}}},
        {"member of a primitive",
         "M:\n    r is Real\n    y is Real: r.zz\n",
         {{20004, 3, 18, "zz"}}},
        {"operand in error", "M:\n    y is Real: nope.zz\n", {{20002, 2, 16, "nope"}}},
        {"member of a call result",
         "P:\n    q is Real\nM:\n    fn make() -> P\n    y is Real: make().q\n",
         {}},
        {"document-level dotted name", "const C:\n    v is Real: 1\nM:\n    y is Real: C.v\n", {}},
    });
}

// The column tells which argument error is meant. "f(1, 2)" starts at column 16, and for one
// parameter the error is on the surplus 2 at column 21; with too few arguments it is on the
// closing parenthesis, column 18 for "f()" and 20 for "g(10)". Calling something that is no method
// is reported at the start of the expression instead, with a different code.
TEST(ExpressionTypesTest, Calls)
{
    expectErrors({
        {"too many arguments",
         "M:\n    fn f(a: Real) -> Real\n    y is Real: f(1, 2)\n",
         {{20009, 3, 21, ""}}},
        {"no argument for one parameter",
         "M:\n    fn f(a: Real) -> Real\n    y is Real: f()\n",
         {{20009, 3, 18, ""}}},
        {"one argument for two parameters",
         "M:\n    fn g(a: Real, b: Real) -> Real\n    y is Real: g(10)\n",
         {{20009, 3, 20, ""}}},
        {"argument of the wrong type",
         "M:\n    fn h(s: String) -> Real\n    y is Real: h(1)\n",
         {{20005, 3, 18, ""}}},
        {"Int argument for a Real parameter",
         "M:\n    fn f(a: Real) -> Real\n    y is Real: f(1)\n",
         {}},
        {"unknown function", "M:\n    y is Real: nope()\n", {{20002, 2, 16, "nope"}}},
        {"non-static method called on the model",
         "M:\n    fn create() -> Real\n    static fn make() -> Real\n    y is Real: M.create()\n   "
         " z is Real: M.make()\n",
         {{20003, 4, 18, "M.create"}}},
        {"static method without a return type",
         "M:\n    static fn reset()\n    y is Real: M.reset()\n",
         {}},
        {"method of an attribute",
         "P:\n    fn g() -> Real\nM:\n    p is P\n    y is Real: p.g()\n",
         {}},
        {"unknown method of an attribute",
         "P:\n    fn g() -> Real\nM:\n    p is P\n    y is Real: p.nope()\n",
         {{20004, 5, 18, "nope"}}},
        {"method of a primitive",
         "M:\n    r is Real\n    y is Real: r.g()\n",
         {{10016, 3, 16, ""}}},
        {"literal called", "M:\n    y is Real: 1()\n", {{10016, 2, 16, ""}}},
        {"call result called",
         "M:\n    fn f() -> Real\n    y is Real: f()()\n",
         {{10016, 3, 16, ""}}},
        {"return type checked",
         "M:\n    fn f() -> String\n    y is Real: f()\n",
         {{20005, 3, 16, ""}}},
    });
}

TEST(ExpressionTypesTest, CallsBindTheirMethods)
{
    AnalysisRun run(
        "M:\n    static fn make(a: Real) -> Real\n    fn f() -> Int\n    y is Real: M.make(f())\n");
    EXPECT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    const auto call = run.assignment("M", "y")->getValue()->asCall();
    const auto make = run.member("M", "make")->asMethodDeclaration();
    EXPECT_EQ(call->getMethodDeclaration(), make);
    // The callee's type is the method declaration itself, while the call has the method's return
    // type, compared here with the Real object held by the run's context.
    EXPECT_EQ(call->getCallee()->getType(), make);
    EXPECT_EQ(call->getType(), run.context->Real);
    // The argument is a call with a binding of its own; its Int result is accepted for the Real
    // parameter.
    EXPECT_EQ(call->getArguments()[0]->asCall()->getMethodDeclaration(), run.member("M", "f"));
}

TEST(ExpressionTypesTest, OperatorOverloads)
{
    const std::string vec = "V:\n    x is Real\n";
    const std::string model = "M:\n    a is V\n    b is V\n    c is V: a + b\n    d is V: -a\n";
    expectErrors({
        {"no overload", vec + model, {{20005, 6, 13, ""}, {20005, 7, 13, ""}}},
        {"overloads found",
         vec + "operator +(l: V, r: V) -> V\noperator -(v: V) -> V\n" + model,
         {}},
        {"overload result must fit",
         vec + "operator +(l: V, r: V) -> Real\noperator -(v: V) -> V\n" + model,
         {{20005, 8, 13, ""}}},
    });

    // Without an overload for unary minus, d is still in error in this run; only c is examined.
    AnalysisRun run(vec + "operator +(l: V, r: V) -> V\n" + model);
    const auto sum = run.assignment("M", "c")->getValue()->asBinaryOp();
    // The operator is the document's second member, after V.
    EXPECT_EQ(sum->getOperatorOverload(), run.document()->getMembers()[1]);
    EXPECT_EQ(sum->getType(), run.model("V"));
}

// The overload names its parameters "Vec3" inside its own bundle, while the using model writes
// "Math.Vec3". Both spellings have to lead to the same model for "a + a" to find it.
TEST(ExpressionTypesTest, OverloadsAcrossBundlesUseQualifiedNames)
{
    AnalysisRun run({{"Vec3:\n    x is Real\noperator +(l: Vec3, r: Vec3) -> Vec3\n",
                      "math.velmora",
                      {"Math"},
                      "Math"},
                     {"M:\n    a is Math.Vec3\n    b is Math.Vec3: a + a\n",
                      "m.velmora",
                      {"Robots"},
                      "Robots"}});
    EXPECT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    // The last argument picks the document: M is looked up in the second text and Vec3 in the
    // first.
    EXPECT_EQ(run.assignment("M", "b", 1)->getValue()->getType(), run.model("Vec3", 0));
}

// A wrong index is reported at the index, column 19 in "xs[0.5]", and an operand that cannot be
// indexed at its own start, column 16. An array literal cannot be indexed directly, although a
// member declared as an array can.
TEST(ExpressionTypesTest, Indexing)
{
    expectErrors({
        {"element of a typed array", "M:\n    xs is Real[]: [1.0]\n    a is Real: xs[0]\n", {}},
        {"non-integer index",
         "M:\n    xs is Real[]: [1.0]\n    b is Real: xs[0.5]\n",
         {{20005, 3, 19, ""}}},
        {"indexing a primitive",
         "M:\n    ys is Real: 1\n    c is Real: ys[0]\n",
         {{20005, 3, 16, ""}}},
        {"indexing a literal", "M:\n    c is Real: [1][0]\n", {{20005, 2, 16, ""}}},
    });
    // The index may be any expression of type Int, and the result takes the element type.
    AnalysisRun run("M:\n    xs is Int[]\n    a is Int: xs[1 + 1]\n");
    EXPECT_EQ(typeName(run.assignment("M", "a")->getValue()), "Int");
}

TEST(ExpressionTypesTest, ErrorsCarryTheDocumentOfTheExpression)
{
    // B extends A from another document, yet the unknown name in A must appear once and under
    // a.velmora, not a second time or under b.velmora.
    AnalysisRun run({{"A:\n    x is Real: nope\n", "a.velmora"},
                     {"B is A:\n    y is Real: other\n", "b.velmora"}});
    // A's member is typed on its own and again within B.
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{{20002, 2, 16, "nope", "a.velmora"},
                                                        {20002, 2, 16, "other", "b.velmora"}}));
}

TEST(ExpressionTypesTest, BaseModelsAreTypedWithinEveryExtendingModel)
{
    AnalysisRun run("A:\n    x is Real\n    y is Real: this.x\nB is A:\n    z is Real\n");
    EXPECT_TRUE(run.errors().empty()) << ::testing::PrintToString(run.errors());
    // While A's members are typed within B, "this" stands for B; afterwards the access in A must
    // still point at A's own x.
    EXPECT_EQ(run.assignment("A", "y")->getValue()->asMemberAccess()->getDeclaration(),
              run.assignment("A", "x"));
}

TEST(ExpressionTypesTest, TraitMembersAreTypedInTheUsingModel)
{
    AnalysisRun run("trait T:\n    t is Real: m\nM:\n    with T\n    m is Real\nN:\n    with T\n   "
                    " n is Real\n");
    // The trait's own member is not typed; its copy in N cannot see m.
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{{20002, 2, 16, "m"}}));
    const auto inM = run.model("M")->getTraits()[0]->getMembers()[0]->asVarAssignment();
    EXPECT_EQ(inM->getValue()->asConstant()->getDeclaration(), run.assignment("M", "m"));
}

// Initializer values are matched to the members in order, 1.5 to a and 2 to b; "{1}" leaves b
// without a value and is rejected at its opening brace. The annotation has no declared type, so
// its value simply keeps the type of -2.
TEST(ExpressionTypesTest, AnnotationValuesAndInitializers)
{
    AnalysisRun run("P:\n    a is Real\n    b is Int\nM:\n    .scale: -2\n    p is P: {1.5, 2}\n   "
                    " q is P: {1}\n");
    EXPECT_EQ(run.errors(), (std::vector<ReportedError>{{20005, 7, 13, ""}}));
    EXPECT_EQ(typeName(run.model("M")->getAnnotations()[0]->getValue()), "Int");
    // An accepted initializer reports this fixed text as its type name and not the name of P.
    EXPECT_EQ(typeName(run.assignment("M", "p")->getValue()), "{ ... }");
}

} // namespace
} // namespace velmora::test
