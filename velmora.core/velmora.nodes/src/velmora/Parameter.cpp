/*
 * Creates parameter nodes through a shared-pointer factory from a name token and type tokens;
 * accept calls shared_from_this, which needs a node that a shared pointer already holds.
 */
#include "velmora/Parameter.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Type.h"

namespace velmora {

Parameter::Parameter(Token name, std::vector<Token> typeSegments)
    : Node(NodeType::Parameter)
    , m_name(std::move(name))
    , m_typeSegments(std::move(typeSegments))
{}

ParamPtr Parameter::create(Token name, std::vector<Token> typeSegments)
{
    return makeShared<Parameter>(std::move(name), std::move(typeSegments));
}

void Parameter::accept(NodeVisitor& visitor)
{
    visitor.visitParameter(shared_from_this());
}

} // namespace velmora
