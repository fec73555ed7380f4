#pragma once

#include "velmora/SymbolTreeNode.h"

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora {

// The attributes of the model being evaluated, with their declarations and the assignments
// whose values win. Roots are the const models, the selected model and the document-level
// assignments; every root owns the tree of its attributes.
class SymbolTree : public std::enable_shared_from_this<SymbolTree> {
public:
    // Builds the tree, fully grown, over the roots in their order.
    static SymbolTreePtr create(const std::vector<NodePtr>& roots,
                                std::shared_ptr<ErrorReporter> errorReporter);

    // Reports every declared attribute left without a value.
    void checkCompleteness();

    // The node of a root, or empty.
    const SymbolTreeNode* getRootNode(const NodePtr& root) const;

    PathList getAssignedPaths() const;
    PathList getValuelessDeclarationPaths() const;
    PathList getAnnotationPaths() const;
    PathList getAssignedPathsUnder(const TopologicalPathPtr& path) const;
    PathList getAssignedPathsOfMember(const TopologicalPathPtr& path, const Token& member) const;
    PathList getAssignedPathsOfMemberAccess(const TopologicalPathPtr& path,
                                            const MemberAccessPtr& access,
                                            std::size_t startIndex) const;
    // Whether the attribute the path names takes its value from a model reference.
    bool isModelReference(const TopologicalPathPtr& path) const;
    // The same for the attribute named by the path's first `segmentCount` segments.
    bool isModelReference(const TopologicalPath& path, std::size_t segmentCount) const;
    TypePtr getDeclaredType(const TopologicalPathPtr& path) const;
    // The declared types of the path's member segments, held by the documents' bindings.
    std::vector<Type*> getOuterTypes(const TopologicalPathPtr& path) const;

    // The same collections appended to `paths`; with `nodes`, also the node of each path (for
    // an annotation path, the node holding the annotation), so that queries about the paths
    // need not walk from the root.
    void collectAssignedPaths(PathList& paths, SymbolTreeNodeList* nodes = nullptr) const;
    void collectValuelessDeclarationPaths(PathList& paths,
                                          SymbolTreeNodeList* nodes = nullptr) const;
    void collectAnnotationPaths(PathList& paths, SymbolTreeNodeList* nodes = nullptr) const;
    // The node of the path's first `segmentCount` segments, as from the root, for a path that
    // names `named`: read upwards from that node while its names match the path's, else
    // looked up from the root.
    const SymbolTreeNode* findNode(const TopologicalPath& path, std::size_t segmentCount,
                                   const SymbolTreeNode& named) const;
    // The nodes findNode(path, count, named) gives for every count from 0 to the path's size,
    // at that place of `nodes`, found in one walk.
    void findNodesAlong(const TopologicalPath& path, const SymbolTreeNode& named,
                        SymbolTreeNodeList& nodes) const;
    bool isModelReference(const TopologicalPath& path, std::size_t segmentCount,
                          const SymbolTreeNode& named) const;
    // Whether the node (which may be null) takes its value from a model reference.
    static bool holdsModelReference(const SymbolTreeNode* node);
    std::vector<Type*> getOuterTypes(const TopologicalPathPtr& path,
                                     const SymbolTreeNode& named) const;
    // What one pass of setOuterTypes over many paths keeps between them: for the shared parts
    // of the paths typed last, the node that the part's segments name, and room for the types
    // of the next path. The paths that share a part come one after another, nearly all of
    // them: a few parts are remembered, not every part of the pass.
    struct OuterTypesPass {
        static constexpr std::size_t rememberedParts = 8;
        struct PartNode {
            const TopologicalPath* part = nullptr;
            const SymbolTreeNode* node = nullptr;
        };
        std::array<PartNode, rememberedParts> partNodes{};
        std::size_t nextPart = 0;
        std::vector<Type*> types;

        const SymbolTreeNode* nodeOf(const TopologicalPath* part) const;
        void remember(const TopologicalPath* part, const SymbolTreeNode* node);
    };
    // path->setOuterTypes(getOuterTypes(path, named)), where a path whose shared part another
    // path of the pass already typed computes and sets the types of its own segments only.
    void setOuterTypes(const TopologicalPathPtr& path, const SymbolTreeNode& named,
                       OuterTypesPass& pass) const;

private:
    explicit SymbolTree(std::shared_ptr<ErrorReporter> errorReporter);

    const SymbolTreeNode* rootNodeOf(const NodePtr& root) const;
    // The node the path names: its root's node, then the path's member segments below the
    // root (a document-level assignment root is itself the attribute its segments name).
    const SymbolTreeNode* findNode(const TopologicalPathPtr& path) const;
    // The same for the path's first `segmentCount` segments.
    const SymbolTreeNode* findNode(const TopologicalPath& path, std::size_t segmentCount) const;
    // Reads the nodes that the path's leading segments name upwards from `named`, the node of
    // the whole path: calls `visit(count, node)` with the node of the first `count` segments,
    // for every count from the path's size down to 1. False, having visited some, when the
    // path's names do not lead from the root down to `named`.
    template <typename Visit>
    bool readUpwards(const TopologicalPath& path, const SymbolTreeNode& named, Visit&& visit) const;
    // With `readUp`, tells whether the types were read upwards from `named`.
    std::vector<Type*> outerTypes(const TopologicalPathPtr& path, const SymbolTreeNode* named,
                                  bool* readUp = nullptr) const;

    SymbolTreeNode::Store m_nodes;
    mutable SymbolTreeNode::ValuelessModels m_valuelessModels;
    std::unordered_map<NodePtr, SymbolTreeNode*> m_roots;
    // The roots in the order given, so that every collection runs in that fixed order.
    std::vector<NodePtr> m_rootOrder;
    std::shared_ptr<ErrorReporter> m_errorReporter;
    // The nodes holding an assigned path, so that a collection of them is sized once.
    std::size_t m_assignedCount = 0;
};

} // namespace velmora
