/*
 * Joins two operand expressions with an operator token and an optional overload that is set after
 * construction. Unbinding drops the overload and passes on to whichever operands are present,
 * whereas clone() needs both.
 */
#include "velmora/BinaryOp.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

BinaryOp::BinaryOp(ExprPtr left, ExprPtr right, Token op)
    : Expression(NodeType::BinaryOp)
    , m_operator(std::move(op))
    , m_left(std::move(left))
    , m_right(std::move(right))
{}

BinaryOpPtr BinaryOp::create(ExprPtr left, ExprPtr right, Token op)
{
    return makeShared<BinaryOp>(std::move(left), std::move(right), std::move(op));
}

void BinaryOp::setOperatorOverload(OpOverloadPtr overload)
{
    m_overload = std::move(overload);
}

void BinaryOp::accept(NodeVisitor& visitor)
{
    visitor.visitBinaryOp(shared_from_this());
}

void BinaryOp::unbind()
{
    m_overload.reset();
    if (m_left) {
        m_left->unbind();
    }
    if (m_right) {
        m_right->unbind();
    }
    Expression::unbind();
}

// The overload is not copied, so the clone has none until setOperatorOverload() is called on it.
ExprPtr BinaryOp::clone() const
{
    return create(m_left->clone(), m_right->clone(), m_operator);
}

} // namespace velmora
