#pragma once

#include "velmora/Type.h"

#include <string>

namespace velmora {

// An array type. Its element node is the element's type node for a written
// array type (Real[]), the array literal itself for the type of a non-empty
// literal, and empty for the anonymous array type of an empty literal.
class ArrayType : public Type, public std::enable_shared_from_this<ArrayType> {
public:
    static ArrayTypePtr create(NodePtr element);
    static ArrayTypePtr createAnonymous();

    const NodePtr& getElementNode() const { return m_element; }
    bool isAnonymous() const { return m_anonymous; }
    // The element node as a type; empty without element node or for a literal.
    TypePtr getElementType() const;
    // True without element node or when the element node is an array literal.
    bool hasUnknownElementType() const;

    std::string getTypeName() const override;
    std::string getUnderscoredName() const override;
    bool isConvertibleTo(const TypePtr& other) const override;

    ArrayTypePtr asArrayType() override { return shared_from_this(); }
    TypePtr asType() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Releases the element node.
    void unbind() override;

protected:
    ArrayType(NodePtr element, bool anonymous);

private:
    NodePtr m_element;
    bool m_anonymous;
};

} // namespace velmora
