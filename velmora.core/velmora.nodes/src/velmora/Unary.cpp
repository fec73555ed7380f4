#include "velmora/Unary.h"

#include "velmora/NodeVisitor.h"

namespace velmora {

Unary::Unary(const Token& op, ExprPtr operand)
    : Expression(NodeType::Unary), m_operator(op), m_operand(std::move(operand))
{
    setStartToken(m_operator);
    if (m_operand) {
        setEndToken(m_operand->getEndToken());
    }
}

UnaryPtr Unary::create(const Token& op, ExprPtr operand)
{
    return UnaryPtr(new Unary(op, std::move(operand)));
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
    return create(m_operator, m_operand->clone());
}

} // namespace velmora
