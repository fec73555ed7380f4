#pragma once

#include "velmora/Type.h"

#include <cstdint>
#include <string>

namespace velmora {

// Code of a primitive type. Codes outside the four named ones are kept as given.
enum class PrimitiveKind : std::int32_t {
    Real = 0,
    Int = 1,
    Bool = 2,
    String = 3,
};

// One of the primitive types Real, Int, Bool and String. Every `create` makes a
// new node; conversion compares codes, not nodes.
class PrimitiveType : public Type, public std::enable_shared_from_this<PrimitiveType> {
public:
    static PrimitiveTypePtr create(PrimitiveKind primitive);

    PrimitiveKind getPrimitive() const { return m_primitive; }

    // "Real", "Int", "Bool", "String", else "<Unknown primitive type>".
    std::string getTypeName() const override;
    std::string getUnderscoredName() const override;
    // Same code, or Int to Real; nothing else.
    bool isConvertibleTo(const TypePtr& other) const override;

    PrimitiveTypePtr asPrimitiveType() override { return shared_from_this(); }
    TypePtr asType() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;

protected:
    explicit PrimitiveType(PrimitiveKind primitive);

private:
    PrimitiveKind m_primitive;
};

} // namespace velmora
