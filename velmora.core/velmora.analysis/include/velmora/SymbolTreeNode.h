#pragma once

#include "velmora/ErrorReporter.h"
#include "velmora/Node.h"
#include "velmora/TopologicalPath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

class SymbolTree;
class SymbolTreeNode;
using SymbolTreePtr = std::shared_ptr<SymbolTree>;
using PathList = std::vector<TopologicalPathPtr>;
using SymbolTreeNodeList = std::vector<const SymbolTreeNode*>;

// One attribute of the model being evaluated. Its children are the attributes of the value it
// holds, by name; model, trait and base-model boundaries leave no node of their own. It knows
// the assignment that first declared it with a type and the assignment whose value it takes.
// A tree has a node per attribute of the model: what few nodes need (an index of many children,
// annotations) is held apart, so that each node takes fewer cache lines.
class SymbolTreeNode {
public:
    // Owns the nodes of one tree, made in blocks: a node costs no allocation of its own, and
    // the nodes go with the tree, never one by one down the branches. Nodes never move.
    class Store {
    public:
        SymbolTreeNode& make();

    private:
        std::vector<std::unique_ptr<SymbolTreeNode[]>> m_blocks;
        std::size_t m_blockSize = 0;
        std::size_t m_used = 0;
    };

    // Whether a model needs no assignment, worked out once per model for the walks over one tree
    // (many attributes are of one model type): the models do not change while the tree lives.
    class ValuelessModels {
    public:
        bool needsNoAssignment(const ModelDeclaration& model);

    private:
        std::unordered_map<const ModelDeclaration*, bool> m_answers;
    };

    SymbolTreeNode(const SymbolTreeNode&) = delete;
    SymbolTreeNode& operator=(const SymbolTreeNode&) = delete;
    // Where the held-apart part is complete: every file that lets go of a tree's nodes can.
    ~SymbolTreeNode();

    // The assignment that first declared the attribute with a type; its document outlives the
    // tree.
    VarAssignment* getDeclaration() const { return m_declaration; }
    const TopologicalPathPtr& getAssignedPath() const { return m_assignedPath; }
    // The attribute name; empty for a root.
    std::string_view getName() const { return m_name.view(); }
    // The node holding this attribute; null for a root.
    const SymbolTreeNode* getParent() const { return m_parent; }
    // The child of that name, or null; the lookup of every walk over the tree.
    SymbolTreeNode* childNamed(std::string_view name) const;

    // The node reached from here by the member segments of the path (model and trait segments
    // are skipped) from `firstSegment` up to (not including) `endSegment`; null as soon as a
    // name has no child.
    const SymbolTreeNode* nodeInRange(const TopologicalPath& path, std::size_t firstSegment,
                                      std::size_t endSegment) const;

    // Pre-order: this node's assigned path, then those of every child. With `nodes`, the node
    // of every path collected is appended there (for an annotation path, the node holding it).
    void collectAssignedPaths(PathList& out, SymbolTreeNodeList* nodes = nullptr) const;
    void collectAnnotationPaths(PathList& out, SymbolTreeNodeList* nodes = nullptr) const;
    // Declarations whose type is a model that needs no assignment; the paths hold the root
    // segments (`path`) and the declarations' target segments only. The paths below one
    // declared node share their leading segments: the walk extends `path` as it goes and
    // leaves it as it was.
    void collectValuelessDeclarationPaths(PathList& out, const TopologicalPathPtr& path,
                                          ValuelessModels& models,
                                          SymbolTreeNodeList* nodes = nullptr) const;
    // Follows the names of an identifier chain from `startIndex` on ("this" is skipped) and
    // collects the assigned paths of the node reached and everything below it.
    void collectMemberAccessPaths(const MemberAccessPtr& access, PathList& out,
                                  std::size_t startIndex) const;
    // The node reached by those names; null when a name has no child or the access is no
    // identifier chain.
    const SymbolTreeNode* memberAccessNode(const MemberAccessPtr& access,
                                           std::size_t startIndex) const;
    // Appends the declared type of every member segment of the path, in order (for an
    // annotation segment the segment's own type).
    void appendOuterTypes(std::vector<Type*>& types, const TopologicalPath& path,
                          std::size_t limit = 0, std::size_t firstSegment = 0) const;
    // The same as root.appendOuterTypes(types, path, 0, firstSegment) for a path whose member
    // segments from `firstSegment` on, but for annotation segments, name the nodes from `root`
    // down to this node, read upwards from here; returns false, appending nothing, when they
    // do not name them.
    bool appendOuterTypesUpTo(std::vector<Type*>& types, const TopologicalPath& path,
                              std::size_t firstSegment, const SymbolTreeNode& root) const;
    // For a path for which appendOuterTypesUpTo succeeds from this node: the node that the
    // path's first `segmentCount` segments name, read upwards from here.
    const SymbolTreeNode* nodeAbove(const TopologicalPath& path, std::size_t segmentCount) const;

    // Records the path, which names this node of `tree`, as this attribute's value unless its
    // value does not convert to the declared type or a value is already recorded; returns the
    // path when recorded.
    TopologicalPathPtr assign(const TopologicalPathPtr& path, const SymbolTree& tree);

    // One growth from a root: the tree being grown, the store of its nodes and where its errors
    // go (held here once, not by every node); the walking path from the root to the node being
    // grown, which the growth extends and shortens again as it goes (stored paths are copies of
    // it); the models being expanded on it (by identity, and for the growth of branches by the
    // count of pending nodes at each); the count of bodies whose winning assignments were
    // recorded so far; and the count of nodes that got an assigned path.
    //
    // The growth of branches stores a path only for an annotation or an error: the nodes it
    // walks wait in `pending` and join the walking path when a path is needed (the first
    // `synced` of them have joined, each with the path's length before and after it).
    struct Pending {
        NodePtr node;
        std::size_t before = 0;
        std::size_t after = 0;
    };
    struct Growth {
        const SymbolTree& tree;
        Store& nodes;
        ErrorReporter& reporter;
        TopologicalPathPtr path;
        std::vector<std::size_t> expanding{};
        std::vector<const Node*> expandingModels{};
        std::uint32_t bodies = 0;
        std::size_t assigned = 0;
        std::vector<Pending> pending{};
        std::size_t synced = 0;
    };

    // Growth of the tree: declarations and children first, then the winning assignments.
    void growBranches(Growth& growth, const ModelDeclPtr& skipModel);
    void growMaxPaths(Growth& growth, const ModelDeclPtr& skipModel);

    // Reports every declared leaf attribute below that has no value ("Missing assignment").
    void checkCompleteness(TopologicalPath& path, ErrorReporter& reporter,
                           ValuelessModels& models) const;

    // The paths of the models being expanded (the first `lengths` segments of the path each) as
    // text, outermost first, joined with ", "; marks those models invalid.
    static std::string describeCycle(const TopologicalPath& path,
                                     const std::vector<std::size_t>& lengths);

private:
    SymbolTreeNode() = default;

    // `name` is a target token's text, which a new child's long name views.
    SymbolTreeNode* getOrCreateChild(const std::string& name, Store& nodes);
    // The held-apart part, made on first need.
    struct Rare;
    Rare& rare();
    // The node reached by the member's target names, creating missing ones.
    SymbolTreeNode* walkTargetCreating(const VarAssignment& member, Store& nodes);
    void declare(VarAssignment& declaration);
    // The growth steps over the members of one body, read in place from the body's own list (a
    // model's or trait implementation's members, which may hold other nodes than assignments,
    // or an assignment's nested assignments); `skipDoc` leaves out the "doc" annotation.
    template <typename Members>
    void growBranchesFromMembers(Growth& growth, const std::vector<AnnotationPtr>& annotations,
                                 bool skipDoc, const Members& members);
    template <typename Members>
    void growBranchesFromTypes(Growth& growth, const Members& members);
    // Records the values of one body (`body` names it): returns the index of the first member
    // whose branch is missing (then stops), else the member count.
    template <typename Members>
    std::size_t growMaxPathsFromMembers(Growth& growth, const Members& members, std::uint32_t body);
    // The members before `found` are known to have their branches.
    template <typename Members>
    void growMaxPathsFromTypes(Growth& growth, const Members& members, std::size_t found = 0);
    // The declared type is a model that needs no assignment.
    bool declaresValuelessModel(ValuelessModels& models) const;
    // The first of the declaration's target names that name this node and the undeclared nodes
    // between it and the nearest declared node above (or the root): a dotted declaration
    // (a.b becomes B) names a too, which a path to the node above holds already. All of them,
    // naming nothing more, for a root, whose own segments begin every path.
    std::size_t firstDeclaredName() const;
    // Appends to a path that names the nearest declared node above this one (or the root) the
    // segments of the declaration's names from firstDeclaredName() on.
    void appendDeclaration(TopologicalPath& path) const;
    struct ValuelessWalk;
    void collectValuelessDeclarationPaths(ValuelessWalk& walk) const;

    VarAssignment* m_declaration = nullptr;
    // The declaration's declared type, asked of every node on the walks along paths; the
    // declaration's binding holds it.
    Type* m_declaredType = nullptr;
    TopologicalPathPtr m_assignedPath;
    static constexpr std::size_t scannedChildren = 16;
    // Children in the order in which they were first seen, so every collection over the tree
    // runs in a fixed order: a list from the first through each child's next sibling to the
    // last, which costs no allocation. Most nodes hold a few children, which a scan finds (and
    // a new child goes where the scan ends); a node of many children keeps an index by name and
    // its last child too (in m_rare).
    SymbolTreeNode* m_firstChild = nullptr;
    SymbolTreeNode* m_nextSibling = nullptr;
    std::unique_ptr<Rare> m_rare;
    // Set when the node becomes a child, for walks upwards: the holder, and the name, read in
    // place by every lookup. A long name views the text of the target token that made the node:
    // the documents outlive the tree.
    SymbolTreeNode* m_parent = nullptr;
    SegmentName m_name;
    // Whether the declared type is a model that needs no assignment: 0 for no declaration or
    // no model type (noted with the declaration), -1 for a model not yet asked, else 1 or 0.
    mutable std::int8_t m_valuelessModel = 0;
    std::uint32_t m_childCount = 0;
    // The body (Growth::bodies) whose assignment the node holds as its value, and the last
    // body that assigned the node at all: an assignment from another body is an outer one,
    // a second one from the same body a duplicate. 0 for none. 32 bits count the bodies of any
    // tree that fits in memory (each body costs a node and a path at least).
    std::uint32_t m_assignedInBody = 0;
    std::uint32_t m_seenInBody = 0;
};

} // namespace velmora
