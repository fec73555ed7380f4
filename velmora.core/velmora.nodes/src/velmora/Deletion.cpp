/*
 * Holds the tokens of a deletion's target name and passes itself to the visitor. accept() relies
 * on shared_from_this(), so instances have to be shared-owned, as create() makes them.
 */
#include "velmora/Deletion.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

Deletion::Deletion(std::vector<Token> targetSegments)
    : Node(NodeType::Deletion)
    , m_targetSegments(std::move(targetSegments))
{}

DeletionPtr Deletion::create(std::vector<Token> targetSegments)
{
    return makeShared<Deletion>(std::move(targetSegments));
}

void Deletion::accept(NodeVisitor& visitor)
{
    visitor.visitDeletion(shared_from_this());
}

} // namespace velmora
