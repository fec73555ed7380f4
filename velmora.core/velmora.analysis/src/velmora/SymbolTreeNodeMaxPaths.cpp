// The growth of a symbol tree's values: for every attribute the assignment that wins, the outer
// body's over the inner one's.

#include "velmora/SymbolTreeNode.h"

#include "velmora/Log.h"
#include "velmora/StringParameterError.h"
#include "velmora/SymbolTreeNodeGrowth.h"

namespace velmora {

namespace {

// The node that the member's target names reach from `node`, with `visit` called on each node on
// the way; null, with an error log, when a name has no child (the growth of branches made none).
template <typename Entry, typename Visit>
SymbolTreeNode* reachTarget(SymbolTreeNode* node, const SymbolTreeNode::Growth& growth,
                            const Entry& entry, const VarAssignment& member, Visit&& visit)
{
    // Each name is looked up among the children of the node before it. For a.b, `visit` gets a and
    // then b: the last node is included, the starting one is not, so a value already on the
    // member's own node is noticed too.
    for (const auto& token : member.getTargetSegments()) {
        node = node->childNamed(token.text);
        if (!node) {
            VELMORA_LOG_ERROR("Missing branch for {}",
                              TopologicalPath::extend(growth.path, entry)->toString());
            return nullptr;
        }
        visit(*node);
    }
    return node;
}

} // namespace

// The first value to reach a node stays: a body places its own assignments first, then come the
// bodies of its members' types, then its traits and base model. An inner body thus finds the node
// already taken by the outer one. The walking path must end in the body to grow, and this node
// must be the one it leads to.
void SymbolTreeNode::growMaxPaths(Growth& growth, const ModelDeclPtr& skipModel)
{
    auto& path = *growth.path;
    // Read before the walk below appends to the path.
    const auto segments = path.getSegments();
    const auto size = segments.size();
    if (size == 0) {
        return;
    }
    const auto last = segments.back().node;
    if (size == 1 && last->isVarAssignment()) {
        // The count rises only when the node had no value yet, while the path is set either way.
        growth.assigned += m_assignedPath ? 0 : 1;
        m_assignedPath = TopologicalPath::prefix(growth.path, 0);
        return;
    }
    const bool model = last->isModelDeclaration();
    if (model) {
        // Ends the recursion of a model that contains itself: if A has a member typed A, the
        // second A on the path is found here and brings no values. The entry is popped once the
        // model is done, so A can still grow again below a sibling attribute.
        if (symboltree::isExpanding(growth, *last)) {
            return;
        }
        growth.expandingModels.push_back(last.get());
    }
    symboltree::withBodyOf(*last, [&](const auto&, bool, const auto& members) {
        // A new number for each visit, so one model grown below two attributes counts as two
        // bodies.
        const auto found = growMaxPathsFromMembers(growth, members, ++growth.bodies);
        growMaxPathsFromTypes(growth, members, found);
    });
    symboltree::growExtensions(last, skipModel, [&](const NodePtr& body) {
        symboltree::Step step(path, body);
        // Passing `skipModel` on makes the stop hold at any depth of the base chain.
        growMaxPaths(growth, skipModel);
    });
    if (model) {
        growth.expandingModels.pop_back();
    }
}

// Returns the index of the first member whose target has no node, or the member count if there is
// none. Nested blocks keep the number of the body around them, so a value for a.b and one for b in
// a's block count as two values in the same body.
template <typename Members>
std::size_t SymbolTreeNode::growMaxPathsFromMembers(Growth& growth, const Members& members,
                                                    std::uint32_t body)
{
    for (std::size_t k = 0; k < members.size(); ++k) {
        const auto& entry = members[k];
        const auto* member = symboltree::assignmentIn(entry);
        if (!member || !member->isValid()) {
            continue;
        }
        bool overridden = false;
        auto* node = reachTarget(this, growth, entry, *member, [&](const SymbolTreeNode& on) {
            // Only another body's value overrides here: within one body, a value for a and one for
            // a.b both stand.
            overridden = overridden || (on.m_assignedPath && on.m_assignedInBody != body);
        });
        if (!node) {
            return k;
        }
        if (!member->getValue()) {
            if (!member->getNestedAssignments().empty() && !overridden) {
                symboltree::Step step(*growth.path, entry);
                node->growMaxPathsFromMembers(growth, member->getNestedAssignments(), body);
            }
            continue;
        }
        if (node->m_seenInBody == body) {
            growth.reporter.reportError(
                SymbolAlreadyAssigned::create(member->getTargetSegments().back(),
                                              growth.path->getSegments().back().getSourceId()));
            continue;
        }
        // Marked even when an outer body's value wins, so that a second value in this body is
        // still reported.
        node->m_seenInBody = body;
        if (!overridden && node->assign(TopologicalPath::extend(growth.path, entry), growth.tree)) {
            node->m_assignedInBody = body;
            ++growth.assigned;
        }
    }
    return members.size();
}

template <typename Members>
void SymbolTreeNode::growMaxPathsFromTypes(Growth& growth, const Members& members,
                                           std::size_t found)
{
    const auto order = symboltree::growthOrder(members);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto k = order.empty() ? i : order[i];
        const auto& entry = members[k];
        const auto* member = symboltree::assignmentIn(entry);
        if (!member || !member->isValid()) {
            continue;
        }
        // A member that grows nothing is walked only to find a missing branch.
        const auto type = symboltree::memberModelType(*member);
        // Members before `found` are known to reach their nodes; from there on the walk is made
        // even for nothing to grow, so that a missing branch ends the loop.
        if (k < found && member->getNestedAssignments().empty() && (!type || type->isTrait())) {
            continue;
        }
        bool overridden = false;
        auto* node = reachTarget(this, growth, entry, *member, [&](const SymbolTreeNode& on) {
            // Unlike in growMaxPathsFromMembers, a value from the same body counts too: an
            // attribute that has a value takes none from its type's members.
            overridden = overridden || on.m_assignedPath;
        });
        if (!node) {
            return;
        }
        const bool growType = type && !type->isTrait() && !overridden;
        if (member->getNestedAssignments().empty() && !growType) {
            continue;
        }
        symboltree::Step step(*growth.path, entry);
        // The block goes before the member's type, so what a type named in the block brings to a
        // nested attribute wins over what the member's own type brings there.
        node->growMaxPathsFromTypes(growth, member->getNestedAssignments());
        if (growType) {
            // growMaxPaths takes its body from the end of the path, so the type has to follow the
            // member; both steps are undone in reverse order.
            symboltree::Step typeStep(*growth.path, type);
            node->growMaxPaths(growth, symboltree::skipModelOf(*member));
        }
    }
}

} // namespace velmora
