#include "MemberOrders.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

namespace velmora::Core {

std::shared_ptr<const MemberOrder> MemberOrders::orderOf(const velmora::ModelDeclPtr& model,
                                                         const velmora::VarAssignPtr& block)
{
    auto& order = m_byDeclaration[{model, block}];
    if (order) {
        return order;
    }
    listNames(*model, block.get());
    m_shape.clear();
    for (const auto name : m_names) {
        m_shape.append(name);
        m_shape.push_back('\0');
    }
    auto& shared = m_byShape[m_shape];
    if (!shared) {
        auto built = std::make_shared<MemberOrder>();
        built->reserve(m_names.size());
        for (const auto name : m_names) {
            built->emplace(std::string(name), built->size());
        }
        shared = std::move(built);
    }
    order = shared;
    return order;
}

void MemberOrders::listNames(const velmora::ModelDeclaration& model,
                             const velmora::VarAssignment* block)
{
    m_names.clear();
    m_listed.clear();
    m_chain.clear();
    m_chained.clear();
    m_visitedTraits.clear();
    for (const velmora::ModelDeclaration* current = &model;
         current && m_chained.insert(current).second; current = current->getBaseModel().get()) {
        m_chain.push_back(current);
    }
    for (auto current = m_chain.rbegin(); current != m_chain.rend(); ++current) {
        for (const auto& trait : (*current)->getTraits()) {
            addTraitNames(trait);
        }
        addNames((*current)->getMembers());
    }
    if (block) {
        for (const auto& nested : block->getNestedAssignments()) {
            if (nested) {
                addName(*nested);
            }
        }
    }
}

void MemberOrders::addName(const velmora::VarAssignment& assignment)
{
    const auto& target = assignment.getTargetSegments();
    if (!target.empty() && m_listed.insert(target.front().text).second) {
        m_names.push_back(target.front().text);
    }
}

void MemberOrders::addNames(const std::vector<velmora::NodePtr>& members)
{
    for (const auto& member : members) {
        if (const auto assignment = member ? member->asVarAssignment() : nullptr) {
            addName(*assignment);
        }
    }
}

void MemberOrders::addTraitNames(const velmora::TraitImplPtr& trait)
{
    if (!trait || !m_visitedTraits.insert(trait.get()).second) {
        return;
    }
    addTraitNames(trait->getBaseTrait());
    addNames(trait->getMembers());
}

} // namespace velmora::Core
