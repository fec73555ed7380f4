/*
 * Numbers the member names of a model by first appearance. The chain of base models is collected
 * first, then walked from its far end, each model feeding its traits and then its own members into
 * one map.
 */
#include "MemberOrder.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <unordered_set>
#include <vector>

namespace velmora::Core {

namespace {

void addMembers(const std::vector<velmora::NodePtr>& members, MemberOrder& order)
{
    for (const auto& member : members) {
        const auto assignment = member ? member->asVarAssignment() : nullptr;
        if (assignment && !assignment->getTargetSegments().empty()) {
            // The size before insertion is the next free rank, and a repeated name keeps its
            // first: a, b, then b, c gives a=0, b=1, c=2.
            order.try_emplace(assignment->getTargetSegments().front().text, order.size());
        }
    }
}

void addTraitMembers(const velmora::TraitImplPtr& trait, MemberOrder& order,
                     std::unordered_set<const velmora::TraitImpl*>& visited)
{
    // Marking the trait before the recursion also ends a base chain that loops.
    if (!trait || !visited.insert(trait.get()).second) {
        return;
    }
    addTraitMembers(trait->getBaseTrait(), order, visited);
    addMembers(trait->getMembers(), order);
}

} // namespace

std::shared_ptr<const MemberOrder> buildMemberOrder(const velmora::ModelDeclaration& model)
{
    std::vector<const velmora::ModelDeclaration*> chain;
    std::unordered_set<const velmora::ModelDeclaration*> seen;
    for (const velmora::ModelDeclaration* current = &model; current && seen.insert(current).second;
         current = current->getBaseModel().get()) {
        chain.push_back(current);
    }
    auto order = std::make_shared<MemberOrder>();
    std::unordered_set<const velmora::TraitImpl*> visitedTraits;
    // Reversed because the chain starts at the model itself, while base members must rank first.
    for (auto current = chain.rbegin(); current != chain.rend(); ++current) {
        for (const auto& trait : (*current)->getTraits()) {
            addTraitMembers(trait, *order, visitedTraits);
        }
        addMembers((*current)->getMembers(), *order);
    }
    return order;
}

} // namespace velmora::Core
