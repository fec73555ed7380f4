#pragma once

#include "velmora/NodeVisitor.h"
#include "velmora/SymbolTree.h"

namespace velmora {

// Finds what the value of one assigned path reads and records, for each attribute path read,
// the edge "read path -> current path" (the current path is evaluated after it).
class FindEdgesVisitor : public NodeVisitor {
public:
    explicit FindEdgesVisitor(SymbolTreePtr tree);

    // Visits the value of the path, which names `node`, if it has one.
    void visitPath(const TopologicalPathPtr& path, const SymbolTreeNode& node);
    // Every assignment below the path's attribute is evaluated after the path itself.
    void addDescendantEdges(const TopologicalPathPtr& path, const SymbolTreeNode& node);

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
    // Makes the current path a dependent of every path read, then forgets them.
    void recordRead();
    NodePtr lookupValueSymbol(const std::string& name) const;
    // The node of the current path's parent, found on first use: most values read no member.
    const SymbolTreeNode* parentNode();

    SymbolTreePtr m_tree;
    DocPtr m_document;
    TopologicalPathPtr m_currentPath;
    const SymbolTreeNode* m_currentNode = nullptr;
    const SymbolTreeNode* m_parentNode = nullptr;
    bool m_parentNodeFound = false;
    // The paths read by one expression; kept to reuse its storage.
    PathList m_read;
};

} // namespace velmora
