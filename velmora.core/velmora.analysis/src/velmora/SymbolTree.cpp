/*
 * Grows one tree of nodes for each distinct root and answers questions about paths by finding the
 * node that a path names. For each root, create() first makes the branches with their declarations
 * and then the assigned paths; the queries read the result. A lookup goes down from the root's
 * node or, when the caller already knows the node of the full path, up through the parents, with
 * the downward walk to fall back on. Nodes belong to the tree, so the pointers handed out last
 * only as long as it does.
 */
#include "velmora/SymbolTree.h"

#include "velmora/Expression.h"
#include "velmora/VarAssignment.h"

#include <algorithm>

namespace velmora {

namespace {

// How many leading segments of the path belong to the root node itself: the target segments
// of a document-level assignment root, nothing for a model root.
std::size_t rootSegmentCount(const TopologicalPath& path, const NodePtr& root,
                             std::size_t segmentCount)
{
    if (!root->isVarAssignment()) {
        return 0;
    }
    const auto& segments = path.getSegments();
    const auto end = std::min(segmentCount, segments.size());
    std::size_t count = 0;
    // A root that assigns to a.b starts the path with two segments holding the same node: the
    // count is 2, or 1 when only one segment is asked for.
    while (count < end && segments[count].node == root) {
        ++count;
    }
    return count;
}

} // namespace

SymbolTree::SymbolTree(std::shared_ptr<ErrorReporter> errorReporter)
    : m_errorReporter(std::move(errorReporter))
{}

SymbolTreePtr SymbolTree::create(const std::vector<NodePtr>& roots,
                                 std::shared_ptr<ErrorReporter> errorReporter)
{
    SymbolTreePtr tree(new SymbolTree(std::move(errorReporter)));
    for (const auto& root : roots) {
        if (!root) {
            continue;
        }
        // A root listed twice is grown once; a second entry in m_rootOrder would collect its paths
        // and check it twice.
        if (tree->m_roots.contains(root)) {
            continue;
        }
        // The store adds whole blocks and leaves earlier ones in place, so this pointer stays good
        // while later nodes are made. The root is registered before it grows because lookups
        // through the tree start at m_roots.
        auto* node = &tree->m_nodes.make();
        tree->m_roots.emplace(root, node);
        tree->m_rootOrder.push_back(root);
        const auto skipModel = root->asModelDeclaration();
        SymbolTreeNode::Growth branches{.tree = *tree,
                                        .nodes = tree->m_nodes,
                                        .reporter = *tree->m_errorReporter,
                                        .path = TopologicalPath::create(root)};
        node->growBranches(branches, skipModel);
        // The second growth has to follow the first: SymbolTreeNode::assign() checks a value's
        // type against the declaration that growBranches() left on the node. It starts from a new
        // path holding the root alone.
        SymbolTreeNode::Growth maxPaths{.tree = *tree,
                                        .nodes = tree->m_nodes,
                                        .reporter = *tree->m_errorReporter,
                                        .path = TopologicalPath::create(root)};
        node->growMaxPaths(maxPaths, skipModel);
        tree->m_assignedCount += maxPaths.assigned;
    }
    return tree;
}

void SymbolTree::checkCompleteness()
{
    for (const auto& root : m_rootOrder) {
        const auto path = TopologicalPath::create(root);
        // The remembered answers about valueless models are shared by all roots, so a model
        // reached from several of them is asked only once.
        m_roots.at(root)->checkCompleteness(*path, *m_errorReporter, m_valuelessModels);
    }
}

const SymbolTreeNode* SymbolTree::getRootNode(const NodePtr& root) const
{
    return rootNodeOf(root);
}

const SymbolTreeNode* SymbolTree::rootNodeOf(const NodePtr& root) const
{
    const auto found = m_roots.find(root);
    return found == m_roots.end() ? nullptr : found->second;
}

const SymbolTreeNode* SymbolTree::findNode(const TopologicalPathPtr& path) const
{
    return path ? findNode(*path, path->getSegments().size()) : nullptr;
}

const SymbolTreeNode* SymbolTree::findNode(const TopologicalPath& path,
                                           std::size_t segmentCount) const
{
    // A count beyond the end means the whole path: 5 on a path of three segments looks up all
    // three.
    segmentCount = std::min(segmentCount, path.getSegments().size());
    if (segmentCount == 0) {
        return nullptr;
    }
    const auto& root = path.getSegments().front().node;
    const auto* node = root ? rootNodeOf(root) : nullptr;
    // The walk starts after the root's own segments, since those name the root node and not
    // children of it.
    return node ? node->nodeInRange(path, rootSegmentCount(path, root, segmentCount), segmentCount)
                : nullptr;
}

// Calls visit(count, node) from the full path down to its first segment, where node is what the
// first count segments name if `named` really is the node of the full path. That is only known at
// the end, so on false the caller must discard what it was given. For a model root with a member
// a, it visits (2, a) and then (1, root).
template <typename Visit>
bool SymbolTree::readUpwards(const TopologicalPath& path, const SymbolTreeNode& named,
                             Visit&& visit) const
{
    const auto segments = path.getSegments();
    // Needs a path with at least one segment; both callers return earlier for an empty one.
    const auto& root = segments.front().node;
    const auto* rootNode = root ? rootNodeOf(root) : nullptr;
    if (!rootNode) {
        return false;
    }
    const auto first = rootSegmentCount(path, root, segments.size());
    // Going up the segments, `node` is the node that the segments up to i name.
    const auto* node = &named;
    auto i = segments.size();
    const auto parts = segments.partsFrom(first);
    for (const auto part : parts) {
        for (auto segment = part.rbegin(); segment != part.rend(); ++segment, --i) {
            visit(i, node);
            // A segment that is no member has no node of its own: it shares the node of the member
            // before it, so the walk stays where it is.
            if (!segment->isMember()) {
                continue;
            }
            // A member segment is left although the root is reached, or the names differ: `named`
            // is not the node of this path.
            if (!node || node == rootNode || node->getName() != segment->name) {
                return false;
            }
            node = node->getParent();
        }
    }
    if (node != rootNode) {
        return false;
    }
    // The root's own segments all name the root node. With first at 2 this visits 2 and then 1;
    // with first at 0 it visits nothing.
    for (auto count = first + 1; count-- > 1;) {
        visit(count, rootNode);
    }
    return true;
}

const SymbolTreeNode* SymbolTree::findNode(const TopologicalPath& path, std::size_t segmentCount,
                                           const SymbolTreeNode& named) const
{
    segmentCount = std::min(segmentCount, path.getSegments().size());
    if (segmentCount == 0) {
        return nullptr;
    }
    const SymbolTreeNode* found = nullptr;
    const bool read = readUpwards(path, named, [&](std::size_t count, const SymbolTreeNode* node) {
        if (count == segmentCount) {
            found = node;
        }
    });
    // What the upward walk found counts only if it reached the root with every name matching;
    // otherwise the path is walked down from the root.
    return read ? found : findNode(path, segmentCount);
}

void SymbolTree::findNodesAlong(const TopologicalPath& path, const SymbolTreeNode& named,
                                SymbolTreeNodeList& nodes) const
{
    const auto size = path.getSegments().size();
    // Indexed by segment count, so a path of three segments gives four entries and entry 0 stays
    // null.
    nodes.assign(size + 1, nullptr);
    if (size == 0) {
        return;
    }
    const bool read = readUpwards(
        path, named, [&](std::size_t count, const SymbolTreeNode* node) { nodes[count] = node; });
    // After a failed upward walk, every entry from 1 on is looked up again, which replaces those
    // already written.
    for (std::size_t count = 1; !read && count <= size; ++count) {
        nodes[count] = findNode(path, count);
    }
}

PathList SymbolTree::getAssignedPaths() const
{
    PathList paths;
    collectAssignedPaths(paths);
    return paths;
}

PathList SymbolTree::getValuelessDeclarationPaths() const
{
    PathList paths;
    collectValuelessDeclarationPaths(paths);
    return paths;
}

PathList SymbolTree::getAnnotationPaths() const
{
    PathList paths;
    collectAnnotationPaths(paths);
    return paths;
}

void SymbolTree::collectAssignedPaths(PathList& paths, SymbolTreeNodeList* nodes) const
{
    // The count was summed while the roots grew, so the lists need not grow again for each root.
    paths.reserve(paths.size() + m_assignedCount);
    if (nodes) {
        nodes->reserve(nodes->size() + m_assignedCount);
    }
    for (const auto& root : m_rootOrder) {
        m_roots.at(root)->collectAssignedPaths(paths, nodes);
    }
}

void SymbolTree::collectValuelessDeclarationPaths(PathList& paths, SymbolTreeNodeList* nodes) const
{
    for (const auto& root : m_rootOrder) {
        const auto path = TopologicalPath::create(root);
        m_roots.at(root)->collectValuelessDeclarationPaths(paths, path, m_valuelessModels, nodes);
    }
}

void SymbolTree::collectAnnotationPaths(PathList& paths, SymbolTreeNodeList* nodes) const
{
    for (const auto& root : m_rootOrder) {
        m_roots.at(root)->collectAnnotationPaths(paths, nodes);
    }
}

PathList SymbolTree::getAssignedPathsUnder(const TopologicalPathPtr& path) const
{
    PathList paths;
    if (const auto* node = findNode(path)) {
        node->collectAssignedPaths(paths);
    }
    return paths;
}

PathList SymbolTree::getAssignedPathsOfMember(const TopologicalPathPtr& path,
                                              const Token& member) const
{
    PathList paths;
    const auto* node = findNode(path);
    if (const auto* child = node ? node->childNamed(member.text) : nullptr) {
        child->collectAssignedPaths(paths);
    }
    return paths;
}

PathList SymbolTree::getAssignedPathsOfMemberAccess(const TopologicalPathPtr& path,
                                                    const MemberAccessPtr& access,
                                                    std::size_t startIndex) const
{
    PathList paths;
    if (const auto* node = findNode(path)) {
        node->collectMemberAccessPaths(access, paths, startIndex);
    }
    return paths;
}

bool SymbolTree::isModelReference(const TopologicalPathPtr& path) const
{
    return path && isModelReference(*path, path->getSegments().size());
}

bool SymbolTree::isModelReference(const TopologicalPath& path, std::size_t segmentCount) const
{
    return holdsModelReference(findNode(path, segmentCount));
}

bool SymbolTree::isModelReference(const TopologicalPath& path, std::size_t segmentCount,
                                  const SymbolTreeNode& named) const
{
    return holdsModelReference(findNode(path, segmentCount, named));
}

bool SymbolTree::holdsModelReference(const SymbolTreeNode* node)
{
    if (!node || !node->getAssignedPath()) {
        return false;
    }
    const auto value = node->getAssignedPath()->getValue();
    return value && value->isModelReference();
}

TypePtr SymbolTree::getDeclaredType(const TopologicalPathPtr& path) const
{
    if (!path || path->getSegments().empty()) {
        return nullptr;
    }
    // A path of one segment is the root, whose type the path itself knows.
    // SymbolTreeNode::assign() relies on the same limit: from two segments on it reads the node's
    // own declaration instead of asking here.
    if (path->getSegments().size() == 1) {
        return path->getType();
    }
    const auto* node = findNode(path);
    if (!node || !node->getDeclaration()) {
        return nullptr;
    }
    return node->getDeclaration()->getType();
}

std::vector<Type*> SymbolTree::getOuterTypes(const TopologicalPathPtr& path) const
{
    return outerTypes(path, nullptr);
}

std::vector<Type*> SymbolTree::getOuterTypes(const TopologicalPathPtr& path,
                                             const SymbolTreeNode& named) const
{
    return outerTypes(path, &named);
}

std::vector<Type*> SymbolTree::outerTypes(const TopologicalPathPtr& path,
                                          const SymbolTreeNode* named, bool* readUp) const
{
    // Set first, so that the early returns below also leave it false.
    if (readUp) {
        *readUp = false;
    }
    if (!path || path->getSegments().empty()) {
        return {};
    }
    if (path->getSegments().size() == 1) {
        return {path->getType().get()};
    }
    const auto& root = path->getSegments().front().node;
    const auto* node = root ? rootNodeOf(root) : nullptr;
    if (!node) {
        return {};
    }
    // The segments of a document-level assignment root name the root itself.
    const auto rootSegments = rootSegmentCount(*path, root, path->getSegments().size());
    std::vector<Type*> types;
    types.reserve(path->getMemberCount());
    for (std::size_t i = 0; i < rootSegments; ++i) {
        types.push_back(path->getSegments()[i].getType().get());
    }
    const bool up = named && named->appendOuterTypesUpTo(types, *path, rootSegments, *node);
    if (!up) {
        // Adds to the list that already holds the root segments' types, so it counts on a failed
        // upward read having left nothing behind.
        node->appendOuterTypes(types, *path, 0, rootSegments);
    }
    // True only if the types were read upwards and the root's segments all lie in the shared part.
    // With two root segments, a shared part of three segments qualifies and one of a single
    // segment does not.
    if (readUp) {
        *readUp = up && rootSegments <= path->getSharedSegmentCount();
    }
    return types;
}

// Stores the outer types on the path, which must not be null. If the pass remembers the node of
// the path's shared part, only the types between that node and `named` are read; if that fails, or
// the part is new, all of them are read and the node may be remembered for the next path.
void SymbolTree::setOuterTypes(const TopologicalPathPtr& path, const SymbolTreeNode& named,
                               OuterTypesPass& pass) const
{
    const auto* shared = path->getSharedPart();
    const auto sharedCount = path->getSharedSegmentCount();
    if (shared) {
        // The shared segments name the same nodes, and so have the same types, for every path
        // whose own segments lead up to the node they name.
        if (const auto* node = pass.nodeOf(shared)) {
            // The list is reused from path to path, so types left by the previous one must go
            // first.
            pass.types.clear();
            if (named.appendOuterTypesUpTo(pass.types, *path, sharedCount, *node) &&
                path->setOwnOuterTypes(pass.types)) {
                return;
            }
        }
    }
    bool readUp = false;
    path->setOuterTypes(outerTypes(path, &named, &readUp));
    // The shared part is asked for again because the types were set in between; the node is
    // remembered only if the path still has the same part.
    if (readUp && shared && path->getSharedPart() == shared) {
        pass.remember(shared, named.nodeAbove(*path, sharedCount));
    }
}

const SymbolTreeNode* SymbolTree::OuterTypesPass::nodeOf(const TopologicalPath* part) const
{
    // Parts are compared by address, not by their segments, so a remembered part has to stay alive
    // while the pass is in use.
    for (const auto& remembered : partNodes) {
        if (remembered.part == part) {
            return remembered.node;
        }
    }
    return nullptr;
}

void SymbolTree::OuterTypesPass::remember(const TopologicalPath* part, const SymbolTreeNode* node)
{
    // The slots are filled in a circle: once all are taken, the oldest entry is overwritten, and
    // its part is read in full when it next comes up.
    partNodes[nextPart] = {part, node};
    nextPart = (nextPart + 1) % rememberedParts;
}

} // namespace velmora
