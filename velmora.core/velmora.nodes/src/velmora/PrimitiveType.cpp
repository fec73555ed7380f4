/*
 * Represents a built-in type by its kind, from which both its printed name and its conversions
 * follow.
 */
#include "velmora/PrimitiveType.h"

#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

PrimitiveType::PrimitiveType(PrimitiveKind primitive)
    : Type(NodeType::PrimitiveType)
    , m_primitive(primitive)
{}

PrimitiveTypePtr PrimitiveType::create(PrimitiveKind primitive)
{
    return makeShared<PrimitiveType>(primitive);
}

std::string PrimitiveType::getTypeName() const
{
    switch (m_primitive) {
    case PrimitiveKind::Real:
        return "Real";
    case PrimitiveKind::Int:
        return "Int";
    case PrimitiveKind::Bool:
        return "Bool";
    case PrimitiveKind::String:
        return "String";
    }
    // Reached only by a value outside the four enumerators; without a default label, compilers can
    // warn when a new kind has no case.
    return "<Unknown primitive type>";
}

std::string PrimitiveType::getUnderscoredName() const
{
    return getTypeName();
}

// Widening goes one way: Int converts to Real, but Real to Int gives false. A null or
// non-primitive target is refused before the cast, which relies on that check.
bool PrimitiveType::isConvertibleTo(const TypePtr& other) const
{
    if (!other || !other->isPrimitiveType()) {
        return false;
    }
    const auto target = static_cast<const PrimitiveType&>(*other).getPrimitive();
    return target == m_primitive ||
           (m_primitive == PrimitiveKind::Int && target == PrimitiveKind::Real);
}

void PrimitiveType::accept(NodeVisitor& visitor)
{
    visitor.visitPrimitiveType(shared_from_this());
}

} // namespace velmora
