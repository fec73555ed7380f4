/*
 * Describes an array type through one node, which may be a type or an array literal whose elements
 * are checked one by one. Without a node the element type is unknown; anonymous arrays are built
 * that way and are convertible to and from any array.
 */
#include "velmora/ArrayType.h"

#include "velmora/Array.h"
#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

ArrayType::ArrayType(NodePtr element, bool anonymous)
    : Type(NodeType::ArrayType)
    , m_element(std::move(element))
    , m_anonymous(anonymous)
{}

ArrayTypePtr ArrayType::create(NodePtr element)
{
    return makeShared<ArrayType>(std::move(element), false);
}

ArrayTypePtr ArrayType::createAnonymous()
{
    return makeShared<ArrayType>(nullptr, true);
}

TypePtr ArrayType::getElementType() const
{
    return m_element ? m_element->asType() : nullptr;
}

// An array literal as the element node also counts as unknown, because it offers elements to check
// and not one type.
bool ArrayType::hasUnknownElementType() const
{
    return !m_element || m_element->isArray();
}

std::string ArrayType::getTypeName() const
{
    if (m_element && m_element->isType()) {
        return m_element->asType()->getTypeName() + "[]";
    }
    return "<anonymous array - no type known>";
}

std::string ArrayType::getUnderscoredName() const
{
    if (m_element && m_element->isType()) {
        return m_element->asType()->getUnderscoredName() + "_arr";
    }
    return "anon_array";
}

bool ArrayType::isConvertibleTo(const TypePtr& other) const
{
    if (!other || !other->isArrayType()) {
        return false;
    }
    const auto& target = static_cast<const ArrayType&>(*other);
    // An anonymous array on either side matches any array. This has to come before the element
    // checks, which would fail on its missing element node.
    if (m_anonymous || target.m_anonymous) {
        return true;
    }
    if (!m_element) {
        return false;
    }
    // The target's node must be a type; only the source side may be a literal.
    const TypePtr targetElement = target.getElementType();
    if (!targetElement) {
        return false;
    }
    if (m_element->isType()) {
        return m_element->asType()->isConvertibleTo(targetElement);
    }
    const ArrayPtr literal = m_element->asArray();
    if (!literal) {
        return false;
    }
    // An empty literal passes, as no element contradicts the target. A single element without a
    // type, or with one that does not convert, rejects the whole literal.
    for (const auto& element : literal->getElements()) {
        const TypePtr elementType = element->getType();
        if (!elementType || !elementType->isConvertibleTo(targetElement)) {
            return false;
        }
    }
    return true;
}

void ArrayType::accept(NodeVisitor& visitor)
{
    visitor.visitArrayType(shared_from_this());
}

void ArrayType::unbind()
{
    m_element.reset();
}

} // namespace velmora
