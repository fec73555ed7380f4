#pragma once

#include "velmora/Node.h"

namespace velmora {

// Visitor over syntax-tree nodes. Every operation does nothing unless a
// visitor overrides it; a visitor that wants a node's children calls
// `accept` on them itself.
class NodeVisitor {
public:
    virtual void visitDocument(const DocPtr&) {}
    virtual void visitModelDeclaration(const ModelDeclPtr&) {}
    virtual void visitVarDeclaration(const VarDeclPtr&) {}
    virtual void visitVarAssignment(const VarAssignPtr&) {}
    virtual void visitMethodDeclaration(const MethodDeclPtr&) {}
    virtual void visitConstant(const ConstantPtr&) {}
    virtual void visitCall(const CallPtr&) {}
    virtual void visitMemberAccess(const MemberAccessPtr&) {}
    virtual void visitArray(const ArrayPtr&) {}
    virtual void visitUnary(const UnaryPtr&) {}
    virtual void visitBinaryOp(const BinaryOpPtr&) {}
    virtual void visitPrimitiveType(const PrimitiveTypePtr&) {}
    virtual void visitArrayType(const ArrayTypePtr&) {}
    virtual void visitParameter(const ParamPtr&) {}
    virtual void visitIndexing(const IndexingPtr&) {}
    virtual void visitOperatorOverload(const OpOverloadPtr&) {}
    virtual void visitAnnotation(const AnnotationPtr&) {}
    virtual void visitImport(const ImportPtr&) {}
    virtual void visitTraitImpl(const TraitImplPtr&) {}
    virtual void visitInitializer(const InitializerPtr&) {}
    virtual void visitInitializerType(const InitializerTypePtr&) {}
    virtual void visitDeletion(const DeletionPtr&) {}
    virtual ~NodeVisitor() = default;
};

} // namespace velmora
