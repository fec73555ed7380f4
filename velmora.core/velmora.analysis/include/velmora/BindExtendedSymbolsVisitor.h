#pragma once

#include "velmora/DefaultWalkVisitor.h"

namespace velmora {

// Records in each model declaration the dotted names of the members that the model
// extends through nested or dotted declarations ("body.geometry is Box" records "body").
class BindExtendedSymbolsVisitor : public DefaultWalkVisitor {
public:
    void visitVarAssignment(const VarAssignPtr& assignment) override;
};

} // namespace velmora
