#pragma once

#include "velmora/DefaultWalkVisitor.h"

namespace velmora {

// Gives every valueless declaration whose type is a const model the path expression that
// names that model (Ns.ConstModel), so that the evaluator finds the model's one shared
// instance through it.
class BindImplicitRhsVisitor : public DefaultWalkVisitor {
public:
    void visitVarAssignment(const VarAssignPtr& assignment) override;
};

} // namespace velmora
