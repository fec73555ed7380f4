// segmentsToExpression: member paths built from token lists.

#include "DeclarationBuilders.h"

#include "velmora/Constant.h"
#include "velmora/MemberAccess.h"
#include "velmora/SegmentsToExpression.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SegmentsToExpression, EmptyPathGivesNothing)
{
    // No token means no expression: the result is null, so a caller with a possibly empty path has
    // to check it.
    EXPECT_EQ(segmentsToExpression({}), nullptr);
}

TEST(SegmentsToExpression, OneTokenGivesAConstant)
{
    const auto expression = segmentsToExpression(test::path("a"));
    ASSERT_NE(expression, nullptr);
    // A single name is a plain constant, not a member access with an empty operand.
    EXPECT_EQ(expression->asMemberAccess(), nullptr);
    ASSERT_NE(expression->asConstant(), nullptr);
    EXPECT_EQ(expression->asConstant()->getToken().kind, TokenType::Identifier);
    EXPECT_EQ(expression->asConstant()->getToken().text, "a");
}

TEST(SegmentsToExpression, LaterTokensWrapMemberAccesses)
{
    const auto expression = segmentsToExpression(test::path("a.b.c"));
    // The outermost node is the last name: a.b.c is access c over access b over constant a, so the
    // checks go from the end of the path to its start.
    const auto c = expression->asMemberAccess();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getName().text, "c");
    const auto b = c->getOperand()->asMemberAccess();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getName().text, "b");
    const auto a = b->getOperand()->asConstant();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getToken().text, "a");
    EXPECT_TRUE(c->isIdentifierChain());
    EXPECT_EQ(c->getPath(false, true), "a.b.c");
}

} // namespace
} // namespace velmora
