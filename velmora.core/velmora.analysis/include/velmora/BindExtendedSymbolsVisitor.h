#pragma once

#include "velmora/NodeVisitor.h"

namespace velmora {

// Records in each model declaration the dotted names of the members that the model
// extends through nested or dotted declarations ("body.geometry is Box" records "body").
class BindExtendedSymbolsVisitor : public NodeVisitor {
public:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
};

} // namespace velmora
