/*
 * Tells by node type which nodes count as types, and drops invalid nodes from a list, unbinding
 * each one first.
 */
#include "velmora/Node.h"

namespace velmora {

bool Node::isType() const
{
    return m_nodeType == NodeType::ModelDeclaration || m_nodeType == NodeType::ArrayType ||
           m_nodeType == NodeType::PrimitiveType;
}

void removeInvalidNodes(std::vector<NodePtr>& nodes)
{
    std::erase_if(nodes, [](const NodePtr& node) {
        if (node->isValid()) {
            return false;
        }
        node->unbind();
        return true;
    });
}

} // namespace velmora
