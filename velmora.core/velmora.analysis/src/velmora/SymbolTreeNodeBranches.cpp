// The growth of a symbol tree's branches: a node for every attribute, with its declaration and
// annotations, through the bodies of the model's types, traits and base models.

#include "velmora/SymbolTreeNode.h"

#include "velmora/Annotation.h"
#include "velmora/CycleFoundError.h"
#include "velmora/StringParameterError.h"
#include "velmora/SymbolTreeNodeGrowth.h"
#include "velmora/SymbolTreeNodeRare.h"

#include <algorithm>

namespace velmora {

namespace {

const std::string docAnnotationKey = "doc";

// Adds a node to the walk of the growth of branches for as long as it lives, pending: it joins
// the walking path only when the path is read (walkingPath).
class PendingStep {
public:
    PendingStep(SymbolTreeNode::Growth& growth, NodePtr node)
        : m_growth(growth)
    {
        m_growth.pending.push_back({std::move(node), 0, 0});
    }
    ~PendingStep()
    {
        auto& pending = m_growth.pending;
        if (m_growth.synced == pending.size()) {
            m_growth.path->truncate(pending.back().before);
            --m_growth.synced;
        }
        pending.pop_back();
    }
    PendingStep(const PendingStep&) = delete;
    PendingStep& operator=(const PendingStep&) = delete;

private:
    SymbolTreeNode::Growth& m_growth;
};

// The walking path of the growth of branches with every pending node joined.
TopologicalPath& walkingPath(SymbolTreeNode::Growth& growth)
{
    auto& path = *growth.path;
    for (; growth.synced < growth.pending.size(); ++growth.synced) {
        auto& step = growth.pending[growth.synced];
        step.before = path.getSegments().size();
        path.appendNode(step.node);
        step.after = path.getSegments().size();
    }
    return path;
}

} // namespace

void SymbolTreeNode::growBranches(Growth& growth, const ModelDeclPtr& skipModel)
{
    if (growth.pending.empty()) {
        // At the root: the path holds the root alone.
        const auto segments = growth.path->getSegments();
        if (segments.empty()) {
            return;
        }
        if (segments.size() == 1 && segments.back().node->isVarAssignment()) {
            declare(static_cast<VarAssignment&>(*segments.back().node));
            return;
        }
    }
    // Held apart: the walk below adds to the pending nodes.
    const auto last = growth.pending.empty() ? growth.path->getSegments().back().node
                                             : growth.pending.back().node;
    const bool model = last->isModelDeclaration();
    if (model) {
        if (symboltree::isExpanding(growth, *last)) {
            const auto& path = walkingPath(growth);
            // The length of the path up to the model expanded with `count` nodes pending.
            const auto lengthWith = [&](std::size_t count) {
                if (count > 0) {
                    return growth.pending[count - 1].after;
                }
                return growth.pending.empty() ? path.getSegments().size()
                                              : growth.pending.front().before;
            };
            std::vector<std::size_t> lengths;
            for (const auto count : growth.expanding) {
                lengths.push_back(lengthWith(count));
            }
            // The paths of the models being expanded are prefixes of one another: the outermost
            // is the part they share.
            const auto token = path.getSegments()[lengths.front() - 1].getToken();
            const auto sourceId = static_cast<const ModelDeclaration&>(*last).getSourceId();
            growth.reporter.reportError(CircularDependency::create(
                token.line, token.column, sourceId, describeCycle(path, lengths)));
            return;
        }
        growth.expanding.push_back(growth.pending.size());
        growth.expandingModels.push_back(last.get());
    }
    symboltree::withBodyOf(*last, [&](const auto& annotations, bool skipDoc, const auto& members) {
        growBranchesFromMembers(growth, annotations, skipDoc, members);
        growBranchesFromTypes(growth, members);
    });
    symboltree::growExtensions(last, skipModel, [&](const NodePtr& body) {
        PendingStep step(growth, body);
        growBranches(growth, skipModel);
    });
    if (model) {
        growth.expanding.pop_back();
        growth.expandingModels.pop_back();
    }
}

template <typename Members>
void SymbolTreeNode::growBranchesFromMembers(Growth& growth,
                                             const std::vector<AnnotationPtr>& annotations,
                                             bool skipDoc, const Members& members)
{
    for (const auto& annotation : annotations) {
        if (!annotation) {
            continue;
        }
        const auto& key = annotation->getKey().text;
        if (skipDoc && key == docAnnotationKey) {
            continue;
        }
        // An annotation path ends in a segment named by its key.
        const bool seen = m_rare && std::any_of(m_rare->annotations.begin(),
                                                m_rare->annotations.end(), [&](const auto& path) {
                                                    return path->getSegments().back().name == key;
                                                });
        if (!seen) {
            walkingPath(growth);
            rare().annotations.push_back(TopologicalPath::extend(growth.path, annotation));
        }
    }
    for (const auto& entry : members) {
        const auto* member = symboltree::assignmentIn(entry);
        if (!member || !member->isValid()) {
            continue;
        }
        const auto node = walkTargetCreating(*member, growth.nodes);
        if (member->hasTypeSegments() && !node->m_declaration) {
            node->declare(symboltree::declaredAssignment(entry));
        }
        const auto& nested = member->getNestedAssignments();
        if (!member->getAnnotations().empty() || !nested.empty()) {
            PendingStep step(growth, entry);
            node->growBranchesFromMembers(growth, member->getAnnotations(), false, nested);
        }
    }
}

template <typename Members>
void SymbolTreeNode::growBranchesFromTypes(Growth& growth, const Members& members)
{
    const auto order = symboltree::growthOrder(members);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& entry = members[order.empty() ? i : order[i]];
        const auto* member = symboltree::assignmentIn(entry);
        if (!member || !member->isValid()) {
            continue;
        }
        const auto type = symboltree::memberModelType(*member);
        const auto& nested = member->getNestedAssignments();
        if (nested.empty() && !type) {
            continue;
        }
        // The member's branch was made with the members: the walk finds it.
        const auto node = walkTargetCreating(*member, growth.nodes);
        PendingStep step(growth, entry);
        node->growBranchesFromTypes(growth, nested);
        if (type) {
            PendingStep typeStep(growth, type);
            node->growBranches(growth, symboltree::skipModelOf(*member));
        }
    }
}

std::string SymbolTreeNode::describeCycle(const TopologicalPath& path,
                                          const std::vector<std::size_t>& lengths)
{
    std::string text;
    for (const auto length : lengths) {
        if (!text.empty()) {
            text += ", ";
        }
        text += path.toString(length);
        if (const auto& model = path.getSegments()[length - 1].node) {
            model->setValid(false);
        }
    }
    return text;
}

} // namespace velmora
