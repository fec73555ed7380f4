/*
 * Describes a method by its name, qualifier, parameters and return type tokens, and takes its
 * source id and name prefix from the owning model. Both answers depend on that link, so they
 * change once unbind() has dropped it.
 */
#include "velmora/MethodDeclaration.h"

#include "velmora/MakeShared.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Parameter.h"

namespace velmora {

MethodDeclaration::MethodDeclaration(Token qualifier, Token name, std::vector<ParamPtr> parameters,
                                     std::vector<Token> returnTypeSegments)
    : Type(NodeType::MethodDeclaration)
    , m_qualifier(std::move(qualifier))
    , m_name(std::move(name))
    , m_parameters(std::move(parameters))
    , m_returnTypeSegments(std::move(returnTypeSegments))
{}

MethodDeclPtr MethodDeclaration::create(Token qualifier, Token name,
                                        std::vector<ParamPtr> parameters,
                                        std::vector<Token> returnTypeSegments)
{
    return makeShared<MethodDeclaration>(std::move(qualifier), std::move(name),
                                         std::move(parameters), std::move(returnTypeSegments));
}

std::string MethodDeclaration::getSourceId() const
{
    return m_owningModel ? m_owningModel->getSourceId() : std::string();
}

// A method run in a model with the underscored name a_M gives a_M_run. Without an owner the bare
// run is returned, which does not tell methods of different models apart.
std::string MethodDeclaration::getUnderscoredName() const
{
    if (!m_owningModel) {
        return m_name.text;
    }
    return m_owningModel->getUnderscoredName() + "_" + m_name.text;
}

void MethodDeclaration::accept(NodeVisitor& visitor)
{
    visitor.visitMethodDeclaration(shared_from_this());
}

// The return type tokens stay, so only the resolved type is lost. Parameters are unbound but kept.
void MethodDeclaration::unbind()
{
    m_owningModel.reset();
    m_returnType.reset();
    for (const auto& parameter : m_parameters) {
        parameter->unbind();
    }
}

} // namespace velmora
