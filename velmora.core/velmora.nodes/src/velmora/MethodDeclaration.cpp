#include "velmora/MethodDeclaration.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Parameter.h"

namespace velmora {

MethodDeclaration::MethodDeclaration(const Token& qualifier, const Token& name, const std::vector<ParamPtr>& parameters,
                                     const std::vector<Token>& returnTypeSegments)
    : Type(NodeType::MethodDeclaration), m_qualifier(qualifier), m_name(name), m_parameters(parameters),
      m_returnTypeSegments(returnTypeSegments)
{
}

MethodDeclPtr MethodDeclaration::create(const Token& qualifier, const Token& name,
                                        const std::vector<ParamPtr>& parameters,
                                        const std::vector<Token>& returnTypeSegments)
{
    return MethodDeclPtr(new MethodDeclaration(qualifier, name, parameters, returnTypeSegments));
}

std::string MethodDeclaration::getSourceId() const
{
    return m_owningModel ? m_owningModel->getSourceId() : std::string();
}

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

void MethodDeclaration::unbind()
{
    m_owningModel.reset();
    m_returnType.reset();
    for (const auto& parameter : m_parameters) {
        parameter->unbind();
    }
}

} // namespace velmora
