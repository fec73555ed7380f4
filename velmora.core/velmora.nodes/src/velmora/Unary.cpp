/*
 * Keeps an operator and its single operand as one expression node, spanning from the operator to
 * the operand's last token when there is an operand.
 */
#include "velmora/Unary.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

Unary::Unary(Token op, ExprPtr operand)
    : Expression(NodeType::Unary)
    , m_operator(std::move(op))
    , m_operand(std::move(operand))
{
    setStartToken(m_operator);
    if (m_operand) {
        setEndToken(m_operand->getEndToken());
    }
}

UnaryPtr Unary::create(Token op, ExprPtr operand)
{
    return makeShared<Unary>(std::move(op), std::move(operand));
}

void Unary::setOperatorOverload(OpOverloadPtr overload)
{
    m_overload = std::move(overload);
}

void Unary::accept(NodeVisitor& visitor)
{
    visitor.visitUnary(shared_from_this());
}

void Unary::unbind()
{
    m_overload.reset();
    if (m_operand) {
        m_operand->unbind();
    }
    Expression::unbind();
}

ExprPtr Unary::clone() const
{
    // Needs a non-null operand. The overload is not passed on, so the clone starts without one.
    return create(m_operator, m_operand->clone());
}

} // namespace velmora
