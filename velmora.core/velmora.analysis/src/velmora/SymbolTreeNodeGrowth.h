#pragma once

// What the growth of a symbol tree's branches and of its values share: the members of the body a
// walking path ends in, the walking path's steps, the order in which members grow their types,
// and the bodies a model or trait implementation takes over.

#include "velmora/ModelDeclaration.h"
#include "velmora/SymbolTreeNode.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velmora::symboltree {

// The assignment a member entry of a body holds, or null: a model's or trait implementation's
// members may be other nodes. The node kinds are told apart by the node type; the cast relies
// on that check.
inline const VarAssignment* assignmentIn(const NodePtr& entry)
{
    return entry && entry->isVarAssignment() ? static_cast<const VarAssignment*>(entry.get())
                                             : nullptr;
}

inline const VarAssignment* assignmentIn(const VarAssignPtr& entry)
{
    return entry.get();
}

// The same assignment, to be declared, for an entry that holds one.
template <typename Entry>
VarAssignment& declaredAssignment(const Entry& entry)
{
    return static_cast<VarAssignment&>(*entry);
}

// Calls `grow(annotations, skipDoc, members)` with the lists of the body that the last node of
// a path is, as every growth step walks them: a model's or trait implementation's annotations
// leave out "doc", an assignment's keep it.
template <typename Grow>
void withBodyOf(const Node& node, Grow&& grow)
{
    if (node.isModelDeclaration()) {
        const auto& model = static_cast<const ModelDeclaration&>(node);
        grow(model.getAnnotations(), true, model.getMembers());
    } else if (node.isTraitImpl()) {
        const auto& trait = static_cast<const TraitImpl&>(node);
        grow(trait.getAnnotations(), true, trait.getMembers());
    } else if (node.isVarAssignment()) {
        const auto& assignment = static_cast<const VarAssignment&>(node);
        grow(assignment.getAnnotations(), false, assignment.getNestedAssignments());
    }
}

// Whether the model is being expanded further up the walking path.
inline bool isExpanding(const SymbolTreeNode::Growth& growth, const Node& model)
{
    const auto& models = growth.expandingModels;
    return std::find(models.begin(), models.end(), &model) != models.end();
}

// Appends a node to the walking path for as long as it lives.
class Step {
public:
    Step(TopologicalPath& path, const NodePtr& node)
        : m_path(path)
        , m_length(path.getSegments().size())
    {
        m_path.appendNode(node);
    }
    ~Step() { m_path.truncate(m_length); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    TopologicalPath& m_path;
    std::size_t m_length;
};

// Whether a member of a body grows a branch of its own below another member's: its target
// reaches through the other's (a.b beside a) and it brings a type or a block.
inline bool growsBelow(const VarAssignment& inner, const VarAssignment& outer)
{
    const auto& innerTarget = inner.getTargetSegments();
    const auto& outerTarget = outer.getTargetSegments();
    return innerTarget.size() > outerTarget.size() &&
           std::equal(outerTarget.begin(), outerTarget.end(), innerTarget.begin(),
                      [](const Token& a, const Token& b) { return a.text == b.text; });
}

// Whether a member's target reaches through more than one name and it brings a type or a block:
// only such a member grows before another member.
template <typename Entry>
bool isDottedGrowing(const Entry& entry)
{
    const auto* member = assignmentIn(entry);
    return member && member->getTargetSegments().size() > 1 && member->isValid() &&
           (member->hasTypeSegments() || !member->getNestedAssignments().empty());
}

// Appends to `order` the later members that grow below member k (growsBelow), each after those
// that grow below it, then k; marks the members it appends in `done`.
template <typename Members>
void appendAfterMembersBelow(const Members& members, std::size_t k,
                             const std::vector<std::size_t>& dotted, std::vector<bool>& done,
                             std::vector<std::size_t>& order)
{
    done[k] = true;
    if (const auto* outer = assignmentIn(members[k]); outer && outer->isValid()) {
        for (const auto j : dotted) {
            if (j > k && !done[j] && growsBelow(*assignmentIn(members[j]), *outer)) {
                appendAfterMembersBelow(members, j, dotted, done, order);
            }
        }
    }
    order.push_back(k);
}

// The order in which the types of a body's members grow into the tree, as member indexes; empty
// for the members' own order, which nearly every body keeps. A member that reaches below another
// (a.b becomes B, or a.b: with a block, beside a is A) grows just before that other, as it would
// when written in the other's block: the first to reach a node gives it its declaration and
// values, so what B brings to a.b wins over what A's members bring to b.
template <typename Members>
std::vector<std::size_t> growthOrder(const Members& members)
{
    std::vector<std::size_t> dotted;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (isDottedGrowing(members[k])) {
            dotted.push_back(k);
        }
    }
    std::vector<std::size_t> order;
    if (dotted.empty()) {
        return order;
    }
    std::vector<bool> done(members.size());
    order.reserve(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (!done[k]) {
            appendAfterMembersBelow(members, k, dotted, done, order);
        }
    }
    return order;
}

// The model to stop at when growing a member's type: with "becomes", the type that the
// re-typed attribute had before.
inline ModelDeclPtr skipModelOf(const VarAssignment& member)
{
    const auto& declarations = member.getTargetDeclarations();
    if (member.getKeywordKind() != TokenType::Becomes || declarations.empty()) {
        return nullptr;
    }
    auto declaration = declarations.back() ? declarations.back()->asVarAssignment() : nullptr;
    if (!declaration || !declaration->getType()) {
        return nullptr;
    }
    return declaration->getType()->asModelDeclaration();
}

// The model a typed member grows into, or empty.
inline ModelDeclPtr memberModelType(const VarAssignment& member)
{
    if (!member.hasTypeSegments() || member.getTargetDeclarations().empty()) {
        return nullptr;
    }
    auto type = member.getType();
    if (!type || !type->isModelDeclaration()) {
        return nullptr;
    }
    // The node kinds are told apart by the node type; the cast relies on that check.
    return std::static_pointer_cast<ModelDeclaration>(std::move(type));
}

// Calls `into` with each body whose content the last node of the walking path takes over: a
// model's valid traits and its base model (unless that is `skipModel`), or a trait
// implementation's base trait implementation. A trait implementation holds the copies of its
// trait model's members, and its base trait implementation those of the trait model's base: the
// tree grows from these copies, which the analysis binds in the implementing model, never from
// the trait models' own members.
template <typename Into>
void growExtensions(const NodePtr& last, const ModelDeclPtr& skipModel, Into into)
{
    // The node kinds are told apart by the node type; the casts rely on that check.
    if (last->isModelDeclaration()) {
        const auto& model = static_cast<const ModelDeclaration&>(*last);
        for (const auto& trait : model.getTraits()) {
            if (trait && trait->isValid()) {
                into(trait);
            }
        }
        const auto& base = model.getBaseModel();
        if (base && base != skipModel) {
            into(base);
        }
    } else if (last->isTraitImpl()) {
        const auto base = static_cast<const TraitImpl&>(*last).getBaseTrait();
        if (base && base->isValid()) {
            into(base);
        }
    }
}

} // namespace velmora::symboltree
