/*
 * Pairs an array expression with an index expression. unbind() tolerates a missing part on either
 * side, but clone() calls both directly and needs them present. Visiting hands over this node
 * alone.
 */
#include "velmora/Indexing.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

Indexing::Indexing(ExprPtr array, ExprPtr index)
    : Expression(NodeType::Indexing)
    , m_array(std::move(array))
    , m_index(std::move(index))
{}

IndexingPtr Indexing::create(ExprPtr array, ExprPtr index)
{
    return makeShared<Indexing>(std::move(array), std::move(index));
}

void Indexing::accept(NodeVisitor& visitor)
{
    visitor.visitIndexing(shared_from_this());
}

void Indexing::unbind()
{
    if (m_array) {
        m_array->unbind();
    }
    if (m_index) {
        m_index->unbind();
    }
    Expression::unbind();
}

ExprPtr Indexing::clone() const
{
    return create(m_array->clone(), m_index->clone());
}

} // namespace velmora
