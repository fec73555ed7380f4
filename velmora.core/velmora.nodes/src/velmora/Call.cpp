#include "velmora/Call.h"

#include "velmora/NodeVisitor.h"

namespace velmora {

Call::Call(ExprPtr callee, const std::vector<ExprPtr>& arguments)
    : Expression(NodeType::Call), m_callee(std::move(callee)), m_arguments(arguments)
{
}

CallPtr Call::create(ExprPtr callee, const std::vector<ExprPtr>& arguments)
{
    return CallPtr(new Call(std::move(callee), arguments));
}

void Call::setMethodDeclaration(MethodDeclPtr method)
{
    m_method = std::move(method);
}

void Call::accept(NodeVisitor& visitor)
{
    visitor.visitCall(shared_from_this());
}

void Call::unbind()
{
    m_method.reset();
    if (m_callee) {
        m_callee->unbind();
    }
    for (const auto& argument : m_arguments) {
        argument->unbind();
    }
    Expression::unbind();
}

ExprPtr Call::clone() const
{
    std::vector<ExprPtr> arguments = cloneAll(m_arguments);
    return create(m_callee->clone(), arguments);
}

} // namespace velmora
