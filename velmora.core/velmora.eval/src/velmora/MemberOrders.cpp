#include "MemberOrder.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <unordered_set>
#include <vector>

namespace velmora::Core {

namespace {

void addMember(const velmora::VarAssignment& assignment, MemberOrder& order)
{
    if (!assignment.getTargetSegments().empty()) {
        order.try_emplace(assignment.getTargetSegments().front().text, order.size());
    }
}

void addMembers(const std::vector<velmora::NodePtr>& members, MemberOrder& order)
{
    for (const auto& member : members) {
        if (const auto assignment = member ? member->asVarAssignment() : nullptr) {
            addMember(*assignment, order);
        }
    }
}

void addTraitMembers(const velmora::TraitImplPtr& trait, MemberOrder& order,
                     std::unordered_set<const velmora::TraitImpl*>& visited)
{
    if (!trait || !visited.insert(trait.get()).second) {
        return;
    }
    addTraitMembers(trait->getBaseTrait(), order, visited);
    addMembers(trait->getMembers(), order);
}

} // namespace

std::shared_ptr<const MemberOrder> buildMemberOrder(const velmora::ModelDeclaration& model,
                                                    const velmora::VarAssignment* block)
{
    std::vector<const velmora::ModelDeclaration*> chain;
    std::unordered_set<const velmora::ModelDeclaration*> seen;
    for (const velmora::ModelDeclaration* current = &model; current && seen.insert(current).second;
         current = current->getBaseModel().get()) {
        chain.push_back(current);
    }
    auto order = std::make_shared<MemberOrder>();
    std::unordered_set<const velmora::TraitImpl*> visitedTraits;
    for (auto current = chain.rbegin(); current != chain.rend(); ++current) {
        for (const auto& trait : (*current)->getTraits()) {
            addTraitMembers(trait, *order, visitedTraits);
        }
        addMembers((*current)->getMembers(), *order);
    }
    if (block) {
        for (const auto& nested : block->getNestedAssignments()) {
            if (nested) {
                addMember(*nested, *order);
            }
        }
    }
    return order;
}

} // namespace velmora::Core
