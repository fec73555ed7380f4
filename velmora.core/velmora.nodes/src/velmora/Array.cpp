/*
 * Holds an array literal's element expressions together with explicit start and end tokens.
 * Visiting hands over the node itself without descending, while unbinding and cloning go through
 * the elements, none of which may be null.
 */
#include "velmora/Array.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

Array::Array(std::vector<ExprPtr> elements, Token start, Token end)
    : Expression(NodeType::Array)
    , m_elements(std::move(elements))
{
    setStartToken(start);
    setEndToken(end);
}

ArrayPtr Array::create(std::vector<ExprPtr> elements, Token start, Token end)
{
    return makeShared<Array>(std::move(elements), std::move(start), std::move(end));
}

void Array::accept(NodeVisitor& visitor)
{
    visitor.visitArray(shared_from_this());
}

void Array::unbind()
{
    for (const auto& element : m_elements) {
        element->unbind();
    }
    Expression::unbind();
}

ExprPtr Array::clone() const
{
    return create(cloneAll(m_elements), getStartToken(), getEndToken());
}

} // namespace velmora
