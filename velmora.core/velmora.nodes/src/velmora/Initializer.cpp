/*
 * Holds the ordered elements of an initializer with its explicit start and end tokens. Order
 * matters because InitializerType matches elements to a model's declarations by position. Elements
 * must not be null, since unbind() and clone() go through each one.
 */
#include "velmora/Initializer.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

Initializer::Initializer(std::vector<ExprPtr> elements, Token start, Token end)
    : Expression(NodeType::Initializer)
    , m_elements(std::move(elements))
{
    setStartToken(start);
    setEndToken(end);
}

InitializerPtr Initializer::create(std::vector<ExprPtr> elements, Token start, Token end)
{
    return makeShared<Initializer>(std::move(elements), std::move(start), std::move(end));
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
