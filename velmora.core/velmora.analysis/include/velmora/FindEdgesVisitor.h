#pragma once

#include "velmora/NodeVisitor.h"
#include "velmora/SymbolTree.h"

#include <unordered_map>

namespace velmora {

// Finds what the value of one assigned path reads and records, for each attribute path read,
// the edge "read path -> current path" (the current path is evaluated after it).
//
// A value that reads a member with attributes below it (an object) is evaluated after every
// path assigned there. It does not get an edge from each of them: the paths of such a member
// lead once to a join, an empty path made on its first read, and every reader gets one edge
// from the join. So a member of n paths read by r values costs n + r edges, not n * r.
class FindEdgesVisitor : public NodeVisitor {
public:
    explicit FindEdgesVisitor(SymbolTreePtr tree);

    // The joins made so far, in the order made: vertices of the dependency graph that name no
    // attribute (their paths have no segments) and are evaluated as nothing.
    const PathList& getJoins() const { return m_joinOrder; }
    PathList takeJoins() { return std::move(m_joinOrder); }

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
    // Reads everything assigned at the member's node and below: through its join, or path by
    // path when the current path lies there itself (its own read of itself must stay visible).
    void readMember(const SymbolTreeNode& member);
    // The vertex that follows every path assigned at the node and below: the one path when
    // there is only one, the node's join when there are more, empty when there is none.
    const TopologicalPathPtr& joinOf(const SymbolTreeNode& node);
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
    // What joinOf found for each node asked about.
    std::unordered_map<const SymbolTreeNode*, TopologicalPathPtr> m_joins;
    PathList m_joinOrder;
    // The paths below a node being joined; kept to reuse its storage.
    PathList m_below;
};

} // namespace velmora
