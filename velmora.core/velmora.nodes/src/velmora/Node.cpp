#include "velmora/Node.h"

namespace velmora {

bool Node::isType() const
{
    return m_nodeType == NodeType::ModelDeclaration || m_nodeType == NodeType::ArrayType
        || m_nodeType == NodeType::PrimitiveType;
}

} // namespace velmora
