#pragma once

#include "velmora/NodeVisitor.h"

namespace velmora {

// Gives every valueless declaration whose type is a const model the path expression that
// names that model (Ns.ConstModel), so that the evaluator finds the model's one shared
// instance through it.
class BindImplicitRhsVisitor : public NodeVisitor {
public:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
};

} // namespace velmora
