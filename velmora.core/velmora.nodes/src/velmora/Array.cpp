#include "velmora/Array.h"

#include "velmora/NodeVisitor.h"

namespace velmora {

Array::Array(const std::vector<ExprPtr>& elements, const Token& start, const Token& end)
    : Expression(NodeType::Array), m_elements(elements)
{
    setStartToken(start);
    setEndToken(end);
}

ArrayPtr Array::create(const std::vector<ExprPtr>& elements, const Token& start, const Token& end)
{
    return ArrayPtr(new Array(elements, start, end));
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
