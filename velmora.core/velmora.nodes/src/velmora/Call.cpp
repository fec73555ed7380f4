/*
 * Represents a call as a callee expression and a list of arguments, with the method declaration
 * attached later through setMethodDeclaration(). Unbinding drops that declaration and passes
 * through the callee and each argument.
 */
#include "velmora/Call.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

Call::Call(ExprPtr callee, std::vector<ExprPtr> arguments)
    : Expression(NodeType::Call)
    , m_callee(std::move(callee))
    , m_arguments(std::move(arguments))
{}

CallPtr Call::create(ExprPtr callee, std::vector<ExprPtr> arguments)
{
    return makeShared<Call>(std::move(callee), std::move(arguments));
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

// Needs a callee and non-null arguments. The method declaration is left out, so the clone starts
// unresolved.
ExprPtr Call::clone() const
{
    std::vector<ExprPtr> arguments = cloneAll(m_arguments);
    return create(m_callee->clone(), arguments);
}

} // namespace velmora
