/*
 * Gives an initializer a type that matters for conversion: its names are fixed texts, and
 * isConvertibleTo() compares the initializer's elements with a model's declarations by position.
 * After unbind() has released the initializer, no conversion succeeds.
 */
#include "velmora/InitializerType.h"

#include "velmora/Initializer.h"
#include "velmora/MakeShared.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/VarAssignment.h"

namespace velmora {

InitializerType::InitializerType(InitializerPtr initializer)
    : Type(NodeType::InitializerType)
    , m_initializer(std::move(initializer))
{}

InitializerTypePtr InitializerType::create(InitializerPtr initializer)
{
    return makeShared<InitializerType>(std::move(initializer));
}

std::string InitializerType::getTypeName() const
{
    return "{ ... }";
}

std::string InitializerType::getUnderscoredName() const
{
    return "initializer_type";
}

bool InitializerType::isConvertibleTo(const TypePtr& other) const
{
    const ModelDeclPtr model = other ? other->asModelDeclaration() : nullptr;
    if (!model || !m_initializer || !model->getTraits().empty()) {
        return false;
    }
    const auto attributes = model->getAllDeclarations();
    const auto& elements = m_initializer->getElements();
    // Each declaration needs exactly one element, so three elements never fit a model with two
    // declarations. Two empty lists pass, as the loop below finds nothing to reject.
    if (attributes.size() != elements.size()) {
        return false;
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TypePtr attributeType = attributes[i]->getDeclaredType();
        const TypePtr elementType = elements[i]->getType();
        // A missing type on either side counts as a mismatch, so both have to be resolved before
        // asking.
        if (!attributeType || !elementType || !elementType->isConvertibleTo(attributeType)) {
            return false;
        }
    }
    return true;
}

void InitializerType::accept(NodeVisitor& visitor)
{
    visitor.visitInitializerType(shared_from_this());
}

void InitializerType::unbind()
{
    m_initializer.reset();
}

} // namespace velmora
