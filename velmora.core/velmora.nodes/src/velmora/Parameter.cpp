#include "velmora/Parameter.h"

#include "velmora/NodeVisitor.h"
#include "velmora/Type.h"

namespace velmora {

Parameter::Parameter(const Token& name, const std::vector<Token>& typeSegments)
    : Node(NodeType::Parameter), m_name(name), m_typeSegments(typeSegments)
{
}

ParamPtr Parameter::create(const Token& name, const std::vector<Token>& typeSegments)
{
    return ParamPtr(new Parameter(name, typeSegments));
}

void Parameter::accept(NodeVisitor& visitor)
{
    visitor.visitParameter(shared_from_this());
}

} // namespace velmora
