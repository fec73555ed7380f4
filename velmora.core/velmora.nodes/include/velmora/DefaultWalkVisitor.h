#pragma once

#include "velmora/NodeVisitor.h"

namespace velmora {

// A visitor that walks down through the members: a document's members, a model's members and
// an assignment's nested assignments, each in order. A pass that only differs in what it does
// per member overrides those visits and calls the operation of this class where it walks on.
class DefaultWalkVisitor : public NodeVisitor {
public:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
};

} // namespace velmora
