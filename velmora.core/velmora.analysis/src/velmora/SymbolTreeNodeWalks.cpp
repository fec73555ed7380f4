// Walks along a path, or a member access's names, from a symbol tree node: the node reached, and
// the declared types on the way.

#include "velmora/SymbolTreeNode.h"

#include "velmora/MemberAccess.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {

// Follows the segments from `firstSegment` up to but not including `endSegment`, which may lie
// past the end of the path. Segments that are not members leave the node as it is, so an empty
// range gives this node; a name without a child gives null.
const SymbolTreeNode* SymbolTreeNode::nodeInRange(const TopologicalPath& path,
                                                  std::size_t firstSegment,
                                                  std::size_t endSegment) const
{
    const auto& segments = path.getSegments();
    const auto end = std::min(endSegment, segments.size());
    const auto* node = this;
    for (std::size_t i = firstSegment; i < end && node; ++i) {
        if (segments[i].isMember()) {
            node = node->childNamed(segments[i].name.view());
        }
    }
    return node;
}

// The first `startIndex` names are passed over: for a.b with 1, only b is looked up from this
// node. If no names remain, the result is this node; an access that is null or not a plain chain
// of identifiers gives null.
const SymbolTreeNode* SymbolTreeNode::memberAccessNode(const MemberAccessPtr& access,
                                                       std::size_t startIndex) const
{
    if (!access || !access->isIdentifierChain()) {
        return nullptr;
    }
    std::vector<std::string> names;
    access->collectSegments(names);
    const auto* node = this;
    for (std::size_t i = startIndex; i < names.size() && node; ++i) {
        // "this" names no child, so this.a leads to the same node as a.
        if (names[i] != "this") {
            node = node->childNamed(names[i]);
        }
    }
    return node;
}

void SymbolTreeNode::collectMemberAccessPaths(const MemberAccessPtr& access, PathList& out,
                                              std::size_t startIndex) const
{
    // Takes the paths of the whole subtree, the reached node's own included; when no node is
    // reached, `out` stays as it was.
    if (const auto* node = memberAccessNode(access, startIndex)) {
        node->collectAssignedPaths(out);
    }
}

void SymbolTreeNode::appendOuterTypes(std::vector<Type*>& types, const TopologicalPath& path,
                                      std::size_t limit, std::size_t firstSegment) const
{
    const auto& segments = path.getSegments();
    // `limit` is the index of the last segment to take, and 0 means no limit: of five segments, a
    // limit of 2 gives an end of 3, so segments 0 to 2 are looked at.
    const std::size_t end = limit > 0 && limit < segments.size() ? limit + 1 : segments.size();
    const auto* node = this;
    for (std::size_t i = firstSegment; i < end; ++i) {
        const auto& segment = segments[i];
        if (!segment.isMember()) {
            continue;
        }
        // An annotation is not a child in the tree: its type comes from the segment, and the walk
        // stays on the same node.
        if (segment.node && segment.node->isAnnotation()) {
            types.push_back(segment.getType().get());
            continue;
        }
        node = node->childNamed(segment.name.view());
        // The types found before the missing name stay in the list, unlike in
        // appendOuterTypesUpTo.
        if (!node) {
            return;
        }
        types.push_back(node->m_declaredType);
    }
}

// Gives the types in path order, but climbs from this node by parent links instead of looking up
// children by name. It succeeds only if the names match on the way and the climb ends exactly at
// `root`, whose own type is not added; otherwise `types` gets its former length back.
bool SymbolTreeNode::appendOuterTypesUpTo(std::vector<Type*>& types, const TopologicalPath& path,
                                          std::size_t firstSegment,
                                          const SymbolTreeNode& root) const
{
    const auto segments = path.getSegments();
    const auto parts = segments.partsFrom(std::min(firstSegment, segments.size()));
    const auto base = types.size();
    auto members = base;
    for (const auto& part : parts) {
        members += static_cast<std::size_t>(std::count_if(
            part.begin(), part.end(), [](const auto& segment) { return segment.isMember(); }));
    }
    // Sized up front because the last type is found first: for a.b, b's type goes into the second
    // new slot, then a's into the first.
    types.resize(members);
    // Filled from the back, going up from this node.
    auto slot = types.size();
    const auto* node = this;
    for (const auto part : parts) {
        for (auto segment = part.rbegin(); segment != part.rend(); ++segment) {
            if (!segment->isMember()) {
                continue;
            }
            --slot;
            if (segment->node && segment->node->isAnnotation()) {
                types[slot] = segment->getType().get();
                continue;
            }
            // Reaching `root` with a member still to match means that the path is longer than the
            // branch.
            if (!node || node == &root || node->getName() != segment->name) {
                types.resize(base);
                return false;
            }
            types[slot] = node->m_declaredType;
            node = node->m_parent;
        }
    }
    // All names matched, but the branch goes on above them, so the path does not start at `root`.
    if (node != &root) {
        types.resize(base);
        return false;
    }
    return true;
}

// This node must be the one the whole path leads to, with enough parents above it, as neither
// names nor null parents are checked. For a.b.c with a count of 1, two members lie beyond it, so
// two steps up give a.
const SymbolTreeNode* SymbolTreeNode::nodeAbove(const TopologicalPath& path,
                                                std::size_t segmentCount) const
{
    const auto segments = path.getSegments();
    const auto* node = this;
    for (const auto& part : segments.partsFrom(std::min(segmentCount, segments.size()))) {
        for (const auto& segment : part) {
            // Annotations took no step down in the tree, so they take none up.
            if (segment.isMember() && !(segment.node && segment.node->isAnnotation())) {
                node = node->m_parent;
            }
        }
    }
    return node;
}

} // namespace velmora
