#include "velmora/Initializer.h"

#include "velmora/NodeVisitor.h"

namespace velmora {

Initializer::Initializer(const std::vector<ExprPtr>& elements, const Token& start, const Token& end)
    : Expression(NodeType::Initializer), m_elements(elements)
{
    setStartToken(start);
    setEndToken(end);
}

InitializerPtr Initializer::create(const std::vector<ExprPtr>& elements, const Token& start, const Token& end)
{
    return InitializerPtr(new Initializer(elements, start, end));
}

void Initializer::accept(NodeVisitor& visitor)
{
    visitor.visitInitializer(shared_from_this());
}

void Initializer::unbind()
{
    for (const auto& element : m_elements) {
        element->unbind();
    }
    Expression::unbind();
}

ExprPtr Initializer::clone() const
{
    return create(cloneAll(m_elements), getStartToken(), getEndToken());
}

} // namespace velmora
