// Deep copies of expressions: new nodes, no bindings, and each class's token rule.

#include "ExpressionBuilders.h"

#include "velmora/Array.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/PrimitiveType.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::identifierConstant;
using test::numberConstant;
using test::tokenAt;

// Checks what clone() gives for a range of expression classes: a new node with no bound type,
// whose start and end tokens are either unset or carried over, depending on the class. A table of
// cases covers the classes whose range is set from outside, and one test loops over it. Unary and
// Constant, which take their range from their own tokens, have separate tests, and the last test
// looks at children and at bindings to overloads, methods and declarations. The three tokens here
// differ in position, so one taken from the wrong place shows up by line or column.
const Token kStart = tokenAt(TokenType::LeftBracket, "[", 4, 2);
const Token kEnd = tokenAt(TokenType::RightBracket, "]", 4, 9);
const Token kMinus = tokenAt(TokenType::Minus, "-", 2, 5);

// Checks all four fields, so a token that lost its text but kept its position still fails.
void expectUnset(const Token& token)
{
    EXPECT_EQ(token.kind, TokenType::Unset);
    EXPECT_EQ(token.text, "");
    EXPECT_EQ(token.line, 0u);
    EXPECT_EQ(token.column, 0u);
}

// Position counts as much as spelling: two "-" tokens at different columns do not match.
void expectSame(const Token& actual, const Token& expected)
{
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.line, expected.line);
    EXPECT_EQ(actual.column, expected.column);
}

// Unset means the copy has blank start and end tokens; Kept means it has the original's kStart and
// kEnd.
enum class TokenRule { Unset, Kept };

// The expression is held as a factory, so its nodes are built when the loop reaches the case, not
// when the table is made.
struct CloneCase {
    std::string name;
    std::function<ExprPtr()> make; // with start and end tokens as the parser would set them
    TokenRule rule;
};

// Changes the given node itself and returns the same pointer. The original needs a range of its
// own, or finding none on the copy would prove nothing.
ExprPtr withRange(ExprPtr expression)
{
    expression->setStartToken(kStart);
    expression->setEndToken(kEnd);
    return expression;
}

std::vector<CloneCase> cloneCases()
{
    return {
        {"BinaryOp",
         [] {
             return withRange(BinaryOp::create(numberConstant("1"), identifierConstant("b"),
                                               tokenAt(TokenType::Plus, "+", 4, 4)));
         },
         TokenRule::Unset},
        {"Indexing",
         [] { return withRange(Indexing::create(identifierConstant("a"), numberConstant("0"))); },
         TokenRule::Unset},
        {"Call",
         [] { return withRange(Call::create(identifierConstant("f"), {numberConstant("1")})); },
         TokenRule::Unset},
        {"MemberAccess",
         [] {
             return withRange(test::identifierChain({"a", "b"}));
         },
         TokenRule::Unset},
        {"Array", [] { return Array::create({numberConstant("1")}, kStart, kEnd); },
         TokenRule::Kept},
        {"Initializer", [] { return Initializer::create({numberConstant("1")}, kStart, kEnd); },
         TokenRule::Kept},
    };
}

// Each original gets a type before cloning, so the null type on the copy shows that the binding
// was dropped and not merely never there.
TEST(ExpressionClone, TokenRulesAndNoBoundType)
{
    for (const auto& cloneCase : cloneCases()) {
        SCOPED_TRACE(cloneCase.name);
        const ExprPtr original = cloneCase.make();
        original->setType(PrimitiveType::create(PrimitiveKind::Real));
        const ExprPtr copy = original->clone();
        // Compares pointers, not contents. A clone that returned the original would make the later
        // comparisons test a node against itself, so the test stops here, leaving the remaining
        // cases unrun.
        ASSERT_NE(copy, original);
        EXPECT_EQ(copy->getNodeType(), original->getNodeType());
        EXPECT_EQ(copy->getType(), nullptr);
        if (cloneCase.rule == TokenRule::Kept) {
            expectSame(copy->getStartToken(), kStart);
            expectSame(copy->getEndToken(), kEnd);
        } else {
            expectUnset(copy->getStartToken());
            expectUnset(copy->getEndToken());
        }
    }
}

// No range is set by hand here: right after create, the start is already the "-" at 2:5 and the
// end is the operand's token. The copy must show the same range although its operand is a new
// node.
TEST(ExpressionClone, UnaryStartsAtItsOperatorAndEndsWithTheOperand)
{
    const auto operand = identifierConstant("x");
    const auto unary = Unary::create(kMinus, operand);
    expectSame(unary->getStartToken(), kMinus);
    expectSame(unary->getEndToken(), operand->getToken());

    const auto copy = unary->clone()->asUnary();
    ASSERT_TRUE(copy);
    expectSame(copy->getStartToken(), kMinus);
    expectSame(copy->getEndToken(), operand->getToken());
    EXPECT_NE(copy->getOperand(), operand);
    EXPECT_EQ(copy->getOperator(), "-");
}

// One token serves as both start and end, so the copy still has its range. The declaration and
// type are bound after creation and must not follow.
TEST(ExpressionClone, ConstantKeepsItsTokenButNoBindings)
{
    const Token name = tokenAt(TokenType::Identifier, "mass", 3, 7);
    const auto constant = Constant::create(name);
    expectSame(constant->getStartToken(), name);
    expectSame(constant->getEndToken(), name);
    // Any expression will do as the declaration, since only its absence from the copy is checked.
    constant->setDeclaration(numberConstant("1"));
    constant->setType(PrimitiveType::create(PrimitiveKind::Real));

    const auto copy = constant->clone()->asConstant();
    ASSERT_TRUE(copy);
    expectSame(copy->getToken(), name);
    expectSame(copy->getStartToken(), name);
    EXPECT_EQ(copy->getDeclaration(), nullptr);
    EXPECT_EQ(copy->getType(), nullptr);
}

// The same left and right nodes are used in several trees. A differing pointer shows that a child
// was copied, and the texts "1" and "2" show that the children kept their order.
TEST(ExpressionClone, CopiesAreDeepAndDropOverloadsAndMethods)
{
    const auto left = numberConstant("1");
    const auto right = numberConstant("2");
    const Token star = tokenAt(TokenType::Star, "*", 6, 11);
    const auto sum = BinaryOp::create(left, right, star);
    sum->setOperatorOverload(OperatorOverload::create(star, {}, {}));
    const auto copy = sum->clone()->asBinaryOp();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->getLeft(), left);
    EXPECT_NE(copy->getRight(), right);
    EXPECT_EQ(copy->getLeft()->asConstant()->getToken().text, "1");
    EXPECT_EQ(copy->getRight()->asConstant()->getToken().text, "2");
    EXPECT_EQ(copy->getOperator(), "*");
    expectSame(copy->getOperatorToken(), star);
    EXPECT_EQ(copy->getOperatorOverload(), nullptr);

    const auto negation = Unary::create(kMinus, identifierConstant("x"));
    negation->setOperatorOverload(OperatorOverload::create(kMinus, {}, {}));
    EXPECT_EQ(negation->clone()->asUnary()->getOperatorOverload(), nullptr);

    const auto call = Call::create(test::identifierChain({"obj", "m"}), {left, right});
    call->setMethodDeclaration(
        MethodDeclaration::create(Token::none(), Token::identifier("m"), {}, {}));
    const auto callCopy = call->clone()->asCall();
    ASSERT_TRUE(callCopy);
    ASSERT_EQ(callCopy->getArguments().size(), 2u);
    EXPECT_NE(callCopy->getArguments()[0], left);
    EXPECT_EQ(callCopy->getArguments()[1]->asConstant()->getToken().text, "2");
    // The callee is a tree of its own, and its full path shows that both segments came through the
    // copy.
    EXPECT_EQ(callCopy->getCallee()->asMemberAccess()->getPath(false, false), "obj.m");
    EXPECT_EQ(callCopy->getMethodDeclaration(), nullptr);

    const auto array = Array::create({left, right}, kStart, kEnd);
    const auto arrayCopy = array->clone()->asArray();
    ASSERT_EQ(arrayCopy->getElements().size(), 2u);
    EXPECT_NE(arrayCopy->getElements()[0], left);

    const auto access = MemberAccess::create(left, Token::identifier("x"));
    // The left node is the operand and the right one the declaration: the first must be copied,
    // the second dropped.
    access->setDeclaration(right);
    const auto accessCopy = access->clone()->asMemberAccess();
    EXPECT_EQ(accessCopy->getDeclaration(), nullptr);
    EXPECT_EQ(accessCopy->getName().text, "x");
    EXPECT_NE(accessCopy->getOperand(), left);
}

} // namespace
} // namespace velmora
