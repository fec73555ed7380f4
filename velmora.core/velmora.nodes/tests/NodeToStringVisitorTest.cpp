// The model-text printer: layout, quoting of names, parentheses, sorting, and the nodes
// that print nothing. Trees are built in code, as the exporter and plug-ins build them.

#include "velmora/NodeToStringVisitor.h"

#include "DeclarationBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/Array.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Deletion.h"
#include "velmora/Document.h"
#include "velmora/Import.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/MemberAccess.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TraitImpl.h"
#include "velmora/Unary.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

Token token(TokenType kind, std::string text)
{
    return Token{kind, std::move(text), 1, 1};
}

// One identifier token for each name and none for the dots, which the printer puts in: {"Lib",
// "T"} prints as Lib.T.
std::vector<Token> path(const std::vector<std::string>& names)
{
    std::vector<Token> tokens;
    for (const std::string& name : names) {
        tokens.push_back(Token::identifier(name));
    }
    return tokens;
}

// The brackets are tokens of their own behind the name. They must print without a dot or space
// before them, as in Sphere[].
std::vector<Token> arrayPath(const std::string& element)
{
    return {Token::identifier(element), token(TokenType::LeftBracket, "["),
            token(TokenType::RightBracket, "]")};
}

ExprPtr id(const std::string& name)
{
    return Constant::create(Token::identifier(name));
}

// Takes the number as text, so a test controls its spelling: "2.0" must come out as 2.0 and not as
// 2.
ExprPtr number(const std::string& text)
{
    return Constant::create(token(TokenType::Number, text));
}

// Handles +, -, * and / only. Any other text falls through to Slash while the token keeps that
// text, so kind and text would disagree.
ExprPtr binary(ExprPtr left, const std::string& op, ExprPtr right)
{
    const TokenType kind = op == "+"   ? TokenType::Plus
                           : op == "-" ? TokenType::Minus
                           : op == "*" ? TokenType::Star
                                       : TokenType::Slash;
    // The operator token comes last in create, after both operands, unlike the order of this
    // helper's own parameters.
    return BinaryOp::create(std::move(left), std::move(right), token(kind, op));
}

ExprPtr negate(ExprPtr operand)
{
    return Unary::create(token(TokenType::Minus, "-"), std::move(operand));
}

// Makes an assignment without a type. The name becomes one single identifier even if it holds a
// dot, which the quoting tests rely on; longer paths call create directly. A null value leaves out
// the value, as blocks need.
VarAssignPtr assign(const std::string& name, ExprPtr value,
                    const std::vector<AnnotationPtr>& annotations = {},
                    const std::vector<VarAssignPtr>& nested = {})
{
    return VarAssignment::create(path({name}), Token::none(), {}, annotations, nested,
                                 std::move(value));
}

// Starts with an empty printer each time, so results do not run together. Tests that depend on a
// printer keeping its text create their own.
std::string print(const NodePtr& node, bool sortMembers = false)
{
    NodeToStringVisitor printer(sortMembers);
    node->accept(printer);
    return printer.getText();
}

// Shows the order inside a body: annotations, marked by a leading dot, come before the members.
// Each level is indented by four spaces, and an empty line closes the model.
TEST(NodeToStringVisitor, ModelWithBaseAnnotationAndAttribute)
{
    const ModelDeclPtr foo = ModelDeclaration::create(
        Token::none(), Token::identifier("Foo"), Token::none(), path({"Physics3D", "System"}),
        {Annotation::create(Token::identifier("kvo_x"), number("1"))}, {}, {},
        {assign("mass", number("2.0"))});
    EXPECT_EQ(print(foo), "Foo is Physics3D.System:\n    .kvo_x: 1\n    mass: 2.0\n\n");
}

TEST(NodeToStringVisitor, ModelHeaders)
{
    // Builds a model without any body, so only the header varies. TokenType::None stands for an
    // absent qualifier or external mark and becomes Token::none().
    const auto header = [](TokenType qualifier, TokenType external,
                           const std::vector<Token>& extends) {
        const Token qualifierToken =
            qualifier == TokenType::None ? Token::none() : Token::keyword(qualifier);
        const Token externalToken =
            external == TokenType::None ? Token::none() : token(TokenType::External, "external");
        return print(ModelDeclaration::create(qualifierToken, Token::identifier("M"), externalToken,
                                              extends, {}, {}, {}, {}));
    };
    // No colon in any of these three headers: it appears only when a body follows, and a base
    // alone is not a body.
    EXPECT_EQ(header(TokenType::Const, TokenType::None, {}), "const M\n\n");
    EXPECT_EQ(header(TokenType::Trait, TokenType::None, path({"A"})), "trait M is A\n\n");
    EXPECT_EQ(header(TokenType::None, TokenType::External, path({"Lib", "Base"})),
              "M is external Lib.Base\n\n");
}

// A trait line counts as body content, so the header gets its colon although the model has no
// members.
TEST(NodeToStringVisitor, TraitLinesOpenABody)
{
    const ModelDeclPtr withTrait =
        ModelDeclaration::create(Token::none(), Token::identifier("M"), Token::none(), {}, {},
                                 {TraitImpl::create(path({"Lib", "T"}))}, {}, {});
    EXPECT_EQ(print(withTrait), "M:\n    with Lib.T\n\n");
}

TEST(NodeToStringVisitor, AssignmentLayouts)
{
    const VarAssignPtr typed = VarAssignment::create(path({"x"}), Token::keyword(TokenType::Is),
                                                     path({"Real"}), {}, {}, number("1.0"));
    EXPECT_EQ(print(typed), "x is Real: 1.0\n");
    // With a null value there is no colon after the type, and the line ends there.
    const VarAssignPtr retyped =
        VarAssignment::create(path({"body", "shape"}), Token::keyword(TokenType::Becomes),
                              arrayPath("Sphere"), {}, {}, nullptr);
    EXPECT_EQ(print(retyped), "body.shape becomes Sphere[]\n");

    const VarAssignPtr block =
        assign("body", nullptr, {Annotation::create(Token::identifier("k"), number("1"))},
               {assign("mass", number("2")), assign("inner", nullptr, {}, {assign("c", id("d"))})});
    // The three line breaks at the end are the end of the line "c: d", the empty line closing
    // inner, and the empty line closing body.
    EXPECT_EQ(print(block), "body:\n    .k: 1\n    mass: 2\n    inner:\n        c: d\n\n\n");
    // A block and a value together (built in code only) put the value on a line of its own.
    const VarAssignPtr both = assign("a", number("5"), {}, {assign("b", number("1"))});
    // No empty line closes the block in this case; the line with the value takes its place.
    EXPECT_EQ(print(both), "a:\n    b: 1\n: 5\n");
}

// The return type is a plain token path, and an empty one leaves out the arrow as well. The
// parentheses stay even without parameters, as g shows.
TEST(NodeToStringVisitor, MethodsOperatorsAndParameters)
{
    const MethodDeclPtr method = MethodDeclaration::create(
        Token::keyword(TokenType::Static), Token::identifier("f"),
        {Parameter::create(Token::identifier("a"), path({"Real"})),
         Parameter::create(Token::identifier("b"), path({"Math", "Vec3"}))},
        {});
    EXPECT_EQ(print(method), "static fn f(a: Real, b: Math.Vec3)\n");
    const MethodDeclPtr returning =
        MethodDeclaration::create(Token::none(), Token::identifier("g"), {}, path({"Real"}));
    EXPECT_EQ(print(returning), "fn g() -> Real\n");
    // An operator prints its symbol where a method has its name, and its parameters follow the
    // same rules, including array types.
    const OpOverloadPtr overload =
        OperatorOverload::create(token(TokenType::Plus, "+"),
                                 {Parameter::create(Token::identifier("a"), path({"V"})),
                                  Parameter::create(Token::identifier("b"), arrayPath("V"))},
                                 path({"V"}));
    EXPECT_EQ(print(overload), "operator +(a: V, b: V[]) -> V\n");
}

TEST(NodeToStringVisitor, ImportsAndDeletionsPrintNothing)
{
    const DocPtr imports =
        Document::create("d", {Import::create(Token::stringLiteral("\"a\""), {}, {}),
                               Import::create(Token::stringLiteral("\"b\""), {}, {})});
    EXPECT_EQ(print(imports), "");
    // Unlike a trait line, a deletion does not open a body: the header stays without a colon, as
    // if the list were empty.
    const ModelDeclPtr deletions =
        ModelDeclaration::create(Token::none(), Token::identifier("M"), Token::none(), {}, {}, {},
                                 {Deletion::create(path({"x"}))}, {});
    EXPECT_EQ(print(deletions), "M\n\n");
}

// A printer collects text over several accept calls and getText does not clear it, so the second
// pass repeats the whole text behind the first. The document's own name "d" is not printed.
TEST(NodeToStringVisitor, PrintingAgainAppends)
{
    const DocPtr document = Document::create("d", {test::model("A"), assign("x", number("1"))});
    NodeToStringVisitor printer;
    document->accept(printer);
    document->accept(printer);
    EXPECT_EQ(printer.getText(), "A\n\nx: 1\nA\n\nx: 1\n");
}

// takeText hands over the text and leaves the printer empty and usable. The next pass must give
// the same text again, with nothing left over from the first.
TEST(NodeToStringVisitor, TakingTheTextEmptiesThePrinter)
{
    const DocPtr document = Document::create("d", {test::model("A"), assign("x", number("1"))});
    NodeToStringVisitor printer;
    document->accept(printer);
    EXPECT_EQ(printer.takeText(), "A\n\nx: 1\n");
    EXPECT_EQ(printer.getText(), "");
    document->accept(printer);
    EXPECT_EQ(printer.takeText(), "A\n\nx: 1\n");
}

// Members printed apart from their model in the tests below: values, and a block with an
// annotation and a nested assignment.
std::vector<NodePtr> membersPrintedApart()
{
    // New nodes on each call, because printing with release empties a model and the tests need an
    // untouched set to compare with. The order z, block, b is not the sorted one, so sorting has a
    // visible effect.
    return {assign("z", number("1")),
            assign("block", nullptr, {Annotation::create(Token::identifier("k"), number("2"))},
                   {assign("a", number("3"))}),
            assign("b", number("4"))};
}

// B is Base, holding the members.
ModelDeclPtr modelOfBase(std::vector<NodePtr> members)
{
    return ModelDeclaration::create(Token::none(), Token::identifier("B"), Token::none(),
                                    path({"Base"}), {}, {}, {}, std::move(members));
}

// Compares printReleasing with plain printing of an equal tree, once in the given order and once
// sorted.
TEST(NodeToStringVisitor, PrintingWhileReleasingWritesTheSameTextAndEmptiesTheModels)
{
    // Called once for the nodes to release and once for the expected text; a single shared tree
    // would be emptied by one of the two printings.
    const auto build = [] {
        return std::vector<NodePtr>{modelOfBase(membersPrintedApart()), assign("x", number("5")),
                                    test::model("A")};
    };
    for (const bool sortMembers : {false, true}) {
        SCOPED_TRACE(sortMembers);
        const auto nodes = build();
        // Kept so that the model can still be looked at after printing.
        const ModelDeclPtr model = nodes[0]->asModelDeclaration();
        // When sorting, the top-level nodes change order as well: B, x, A is expected as A, B, x,
        // and not only the members of B are sorted.
        const std::string expected = print(Document::create("d", build()), sortMembers);
        NodeToStringVisitor printer(sortMembers);
        printer.printReleasing(nodes);
        EXPECT_EQ(printer.takeText(), expected);
        EXPECT_TRUE(model->getMembers().empty());
    }
}

// Checks that a model can be written in pieces and joined by byte offsets. The pieces must match
// the whole text exactly, including the indentation of members that were printed without their
// model.
TEST(NodeToStringVisitor, LaterMembersPlacedBeforeTheModelsClosingLineGiveTheWholeModel)
{
    const std::string whole =
        print(Document::create("d", {modelOfBase(membersPrintedApart()), test::model("A")}));
    // The model printed with its first member, the rest printed after other text and placed at
    // the model's end: the model's closing empty line is its last byte.
    for (const std::size_t first : {std::size_t{1}, std::size_t{2}}) {
        // With 1 the block is among the later members; with 2 it is the last early one, so its own
        // closing empty line stands right before that of the model.
        SCOPED_TRACE(first);
        const auto all = membersPrintedApart();
        const std::vector<NodePtr> early(all.begin(), all.begin() + first);
        const std::vector<NodePtr> later(all.begin() + first, all.end());
        NodeToStringVisitor printer(false);
        printer.printReleasing({modelOfBase(early)});
        // The offset just before the model's closing line break, where later members belong. For
        // first = 1 the text "B is Base:", "    z: 1" and the empty line take 11 + 9 + 1 = 21
        // bytes, so end is 20.
        const std::size_t end = printer.size() - 1;
        printer.printReleasing({test::model("A")});
        // Model A adds 3 bytes, so for first = 1 this is 24. The later members are written from
        // here on.
        const std::size_t modelsEnd = printer.size();
        printer.printMembersReleasing(later);
        const std::string text = printer.takeText();
        // Taking the text also resets the size, so offsets from before are no longer valid for
        // this printer.
        EXPECT_EQ(printer.size(), 0U);
        ASSERT_EQ(text.size(), whole.size());
        // Joins three pieces: the model up to its closing line, the later members, then what was
        // skipped. For first = 1 these are bytes 0 to 19, 24 to the end, and 20 to 23, which hold
        // the closing line break and model A.
        EXPECT_EQ(text.substr(0, end) + text.substr(modelsEnd) + text.substr(end, modelsEnd - end),
                  whole);
    }
}

// Without sorting, the order of the tree is kept. With it, capitals come before small letters (B
// is 66, a is 97), and the members inside B are sorted as well.
TEST(NodeToStringVisitor, SortsMembersBySignedBytes)
{
    const DocPtr document = Document::create(
        "d", {test::model("b"), test::model("a"),
              test::model("B", {assign("z", number("1")), assign("y", number("2"))})});
    EXPECT_EQ(print(document), "b\n\na\n\nB:\n    z: 1\n    y: 2\n\n");
    EXPECT_EQ(print(document, true), "B:\n    y: 2\n    z: 1\n\na\n\nb\n\n");
    // Bytes of 128 and above count as negative and come first.
    const DocPtr bytes =
        Document::create("d", {assign("A", number("1")), assign("\xc3\xa9", number("2"))});
    // The first byte, 0xc3, is 195 unsigned but -61 signed, so it sorts before A (65). An unsigned
    // comparison would swap the two lines.
    EXPECT_EQ(print(bytes, true), "`\xc3\xa9`: 2\nA: 1\n");
}

TEST(NodeToStringVisitor, SortsNestedAssignmentsByTheirJoinedPaths)
{
    // A key that is the start of another comes first; "." (46) sorts before letters.
    const auto dotted = [](const std::vector<std::string>& names) {
        // Makes a real path of several names, which assign cannot do, since it takes only one.
        return VarAssignment::create(path(names), Token::none(), {}, {}, {}, number("1"));
    };
    const VarAssignPtr block =
        assign("o", nullptr, {Annotation::create(Token::identifier("z"), number("0"))},
               {dotted({"b"}), dotted({"ab"}), dotted({"a", "c"}), dotted({"a"})});
    // The annotation z stays on top: only the nested assignments are sorted, and they never mix
    // with annotations.
    EXPECT_EQ(print(block, true), "o:\n    .z: 0\n    a: 1\n    a.c: 1\n    ab: 1\n    b: 1\n\n");
    EXPECT_EQ(block->getNestedAssignments()[0]->getName(), "b")
        << "the tree itself is not reordered";
}

TEST(NodeToStringVisitor, PrimitiveTypes)
{
    EXPECT_EQ(print(PrimitiveType::create(PrimitiveKind::Real)), "Real");
    // A value outside the known kinds gives a placeholder text instead of an exception. Like the
    // expressions below, a type prints without a line break at its end.
    EXPECT_EQ(print(PrimitiveType::create(static_cast<PrimitiveKind>(7))),
              "<Unknown primitive type>");
}

struct QuotingCase {
    const char* name;
    const char* printed;
};

// Empty on purpose: it only ties the parameter type to the tests, and GetParam supplies the case.
class Quoting : public testing::TestWithParam<QuotingCase> {};

// Names go between backquotes exactly when the lexer would not read them back as one
// plain identifier of that name.
TEST_P(Quoting, IdentifiersEverywhere)
{
    // One name is put into each place where a name can stand: value, member, assignment path,
    // model header, annotation, method, parameter and type. All must quote alike, since a name
    // quoted in only some of them would no longer match itself when read back.
    const std::string name = GetParam().name;
    const std::string quoted = GetParam().printed;
    EXPECT_EQ(print(id(name)), quoted);
    EXPECT_EQ(print(MemberAccess::create(id("a"), Token::identifier(name))), "a." + quoted);
    EXPECT_EQ(print(assign(name, number("1"))), quoted + ": 1\n");
    EXPECT_EQ(print(test::model(name)), quoted + "\n\n");
    EXPECT_EQ(print(Annotation::create(Token::identifier(name), number("1"))),
              "." + quoted + ": 1\n");
    EXPECT_EQ(print(MethodDeclaration::create(
                  Token::none(), Token::identifier(name),
                  {Parameter::create(Token::identifier(name), path({name}))}, {})),
              "fn " + quoted + "(" + quoted + ": " + quoted + ")\n");
}

// The cases mark the borders of the rule. A digit is fine inside a name (body_2) but not at its
// start (2ndBody). Keywords are matched by case, so with is quoted and With is not. The single
// identifier a.b needs quotes, or it would read as a path of two names. An empty name still prints
// its two backquotes, and bytes outside ASCII are quoted.
INSTANTIATE_TEST_SUITE_P(Names, Quoting,
                         testing::Values(QuotingCase{"body_2", "body_2"}, QuotingCase{"_x", "_x"},
                                         QuotingCase{"Body 1", "`Body 1`"},
                                         QuotingCase{"2ndBody", "`2ndBody`"},
                                         QuotingCase{"a-b", "`a-b`"}, QuotingCase{"a.b", "`a.b`"},
                                         QuotingCase{"f(x)", "`f(x)`"}, QuotingCase{"is", "`is`"},
                                         QuotingCase{"with", "`with`"}, QuotingCase{"With", "With"},
                                         QuotingCase{"a#b", "`a#b`"}, QuotingCase{"a:b", "`a:b`"},
                                         QuotingCase{"a,b", "`a,b`"}, QuotingCase{"a\"b", "`a\"b`"},
                                         QuotingCase{"", "``"},
                                         QuotingCase{"caf\xc3\xa9", "`caf\xc3\xa9`"}));

// The token's text goes out unchanged: quotes are part of it, the second line of a multi-line
// string gets no indentation, and 1e-3 is not rewritten as 0.001.
TEST(NodeToStringVisitor, LiteralsPrintAsWritten)
{
    EXPECT_EQ(print(Constant::create(Token::stringLiteral("\"a b.c\""))), "\"a b.c\"");
    EXPECT_EQ(print(Constant::create(token(TokenType::MultilineString, "\"\"\"a\nb\"\"\""))),
              "\"\"\"a\nb\"\"\"");
    EXPECT_EQ(print(Constant::create(Token::fromBool(false))), "false");
    EXPECT_EQ(print(number("1e-3")), "1e-3");
}

struct ExpressionCase {
    // Used as the test's name by the lambda at the end of the list, so it must be unique and made
    // of letters and digits only.
    const char* name;
    ExprPtr expression;
    const char* printed;
};

class ExpressionText : public testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionText, ParenthesizesOnlyWhereNeeded)
{
    EXPECT_EQ(print(GetParam().expression), GetParam().printed);
}

// The text must give the same tree when read back. An operand of lower precedence gets
// parentheses, and so does a right operand of equal precedence: a - (b - c) differs from a - b -
// c, and even a + (b + c) keeps its grouping. A left operand of equal precedence needs none.
// Member access, calls and indexing bind tighter than a minus sign, hence (-a).b against -a.b.
// After 1 or .5 a space comes before the dot, since "1." could be read as the start of a number;
// 1.5 already has its point and digits.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionText,
    testing::Values(
        ExpressionCase{"ProductOfSum", binary(binary(id("a"), "+", id("b")), "*", id("c")),
                       "(a + b) * c"},
        ExpressionCase{"SumOfProduct", binary(id("a"), "+", binary(id("b"), "*", id("c"))),
                       "a + b * c"},
        ExpressionCase{"LeftChain", binary(binary(id("a"), "-", id("b")), "-", id("c")),
                       "a - b - c"},
        ExpressionCase{"RightGrouped", binary(id("a"), "-", binary(id("b"), "-", id("c"))),
                       "a - (b - c)"},
        ExpressionCase{"RightSum", binary(id("a"), "+", binary(id("b"), "+", id("c"))),
                       "a + (b + c)"},
        ExpressionCase{"RightQuotient", binary(id("a"), "/", binary(id("b"), "*", id("c"))),
                       "a / (b * c)"},
        ExpressionCase{"NegatedSum", negate(binary(id("a"), "+", id("b"))), "-(a + b)"},
        ExpressionCase{"DoubleNegation", negate(negate(id("x"))), "--x"},
        ExpressionCase{"NegatedOperand", binary(id("a"), "-", negate(id("b"))), "a - -b"},
        ExpressionCase{"MemberOfNegation",
                       MemberAccess::create(negate(id("a")), Token::identifier("b")), "(-a).b"},
        ExpressionCase{"NegatedMember",
                       negate(MemberAccess::create(id("a"), Token::identifier("b"))), "-a.b"},
        ExpressionCase{"CallOfSum",
                       Call::create(binary(id("f"), "+", id("g")), {id("x"), number("2")}),
                       "(f + g)(x, 2)"},
        ExpressionCase{"IndexOfSum", Indexing::create(binary(id("a"), "+", id("b")), number("0")),
                       "(a + b)[0]"},
        ExpressionCase{"MemberOfInteger", MemberAccess::create(number("1"), Token::identifier("x")),
                       "1 .x"},
        ExpressionCase{"MemberOfFraction",
                       MemberAccess::create(number(".5"), Token::identifier("x")), ".5 .x"},
        ExpressionCase{"MemberOfReal", MemberAccess::create(number("1.5"), Token::identifier("x")),
                       "1.5.x"},
        ExpressionCase{"Array", Array::create({number("1"), binary(id("a"), "+", id("b"))}, {}, {}),
                       "[1, a + b]"},
        ExpressionCase{"Initializer", Initializer::create({number("1"), id("b")}, {}, {}),
                       "{1, b}"},
        ExpressionCase{"EmptyInitializer", Initializer::create({}, {}, {}), "{}"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
} // namespace velmora
