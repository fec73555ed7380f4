#pragma once

#include "velmora/Node.h"

#include <string>

namespace velmora {

// Base of everything that can stand as a type: model declarations, primitive
// types, array types, method declarations and initializer types.
class Type : public Node {
public:
    // The type's name as model text writes it; for a model this is its full
    // dotted name. ModelDeclaration hides this accessor with its plain-name
    // `getName`, so a caller that holds a TypePtr gets the type name and a
    // caller that holds a ModelDeclPtr gets the model's own name;
    // `getTypeName` is the type name under every pointer.
    std::string getName() const { return getTypeName(); }

    virtual std::string getTypeName() const = 0;
    virtual std::string getUnderscoredName() const = 0;

    // Whether a value of this type may stand where `other` is expected.
    virtual bool isConvertibleTo(const TypePtr& other) const = 0;

protected:
    explicit Type(NodeType nodeType)
        : Node(nodeType)
    {}

    // The model rule of the conversion relation: `model` converts to `target`
    // when `target` is the same declaration or is reached through bound trait
    // models and base models. Cycles among models end the walk (no endless
    // loop on "A is A:").
    static bool isModelConvertibleTo(const ModelDeclaration& model, const TypePtr& target);
};

} // namespace velmora
