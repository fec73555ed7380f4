#include "velmora/Deletion.h"

#include "velmora/NodeVisitor.h"

namespace velmora {

Deletion::Deletion(const std::vector<Token>& targetSegments)
    : Node(NodeType::Deletion), m_targetSegments(targetSegments)
{
}

DeletionPtr Deletion::create(const std::vector<Token>& targetSegments)
{
    return DeletionPtr(new Deletion(targetSegments));
}

void Deletion::accept(NodeVisitor& visitor)
{
    visitor.visitDeletion(shared_from_this());
}

} // namespace velmora
