#pragma once

#include "velmora/NodeVisitor.h"
#include "velmora/SymbolTree.h"

namespace velmora {

// Finds what the value of one assigned path reads and records, for each attribute path read,
// the edge "read path -> current path" (the current path is evaluated after it).
class FindEdgesVisitor : public NodeVisitor {
public:
    explicit FindEdgesVisitor(SymbolTreePtr tree);

    // Visits the value of the path, if it has one.
    void visitPath(const TopologicalPathPtr& path);
    // Every assignment below the path's attribute is evaluated after the path itself.
    void addDescendantEdges(const TopologicalPathPtr& path);

    void visitConstant(const ConstantPtr& constant) override;
    void visitMemberAccess(const MemberAccessPtr& access) override;
    void visitCall(const CallPtr& call) override;
    void visitArray(const ArrayPtr& array) override;
    void visitInitializer(const InitializerPtr& initializer) override;
    void visitUnary(const UnaryPtr& operation) override;
    void visitBinaryOp(const BinaryOpPtr& operation) override;
    void visitIndexing(const IndexingPtr& indexing) override;

private:
    void visitChild(const ExprPtr& expression);
    // Makes the current path a dependent of every path of the list.
    void record(const PathList& paths);
    NodePtr lookupValueSymbol(const std::string& name) const;
    // The parent of the current path, made on first use: most values read no member.
    const TopologicalPathPtr& parentPath();

    SymbolTreePtr m_tree;
    DocPtr m_document;
    TopologicalPathPtr m_currentPath;
    TopologicalPathPtr m_parentPath;
};

} // namespace velmora
