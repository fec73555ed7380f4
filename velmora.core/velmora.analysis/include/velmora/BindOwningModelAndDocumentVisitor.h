#pragma once

#include "velmora/DefaultWalkVisitor.h"

#include <vector>

namespace velmora {

// First pass of an analysis run: links every declaration node to the document, model
// declaration and enclosing assignment that own it. One instance visits all documents in
// turn; its state is empty between documents.
class BindOwningModelAndDocumentVisitor : public DefaultWalkVisitor {
public:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

private:
    DocPtr m_currentDocument;
    ModelDeclPtr m_currentModel;
    // The assignments enclosing the node being visited, innermost last.
    std::vector<VarAssignPtr> m_assignments;
};

} // namespace velmora
