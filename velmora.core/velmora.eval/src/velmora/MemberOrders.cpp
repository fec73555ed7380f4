#include "MemberOrders.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <unordered_set>

namespace velmora::Core {

namespace {

// Appends the member names of assignments to `names`, each once. A few names are found by a
// scan; for a list of more than `scannedNames` the member order itself is built as the index by
// name, to be taken when done (so that a model of many members hashes its names once).
class NameListing {
public:
    explicit NameListing(std::vector<std::string_view>& names)
        : m_names(names)
    {}

    void add(const velmora::VarAssignment& assignment)
    {
        const auto& target = assignment.getTargetSegments();
        if (target.empty()) {
            return;
        }
        const std::string_view name = target.front().text;
        if (!m_index.empty()) {
            if (m_index.try_emplace(std::string(name), m_names.size()).second) {
                m_names.push_back(name);
            }
            return;
        }
        if (std::find(m_names.begin(), m_names.end(), name) != m_names.end()) {
            return;
        }
        m_names.push_back(name);
        if (m_names.size() > scannedNames) {
            for (std::size_t rank = 0; rank < m_names.size(); ++rank) {
                m_index.emplace(std::string(m_names[rank]), rank);
            }
        }
    }

    // The order of the names listed when they were more than `scannedNames`, else empty.
    MemberOrder takeIndex() { return std::move(m_index); }

    void addAll(const std::vector<velmora::NodePtr>& members)
    {
        for (const auto& member : members) {
            if (const auto assignment = member ? member->asVarAssignment() : nullptr) {
                add(*assignment);
            }
        }
    }

    // A trait's base trait first; a trait already listed adds nothing.
    void addTrait(const velmora::TraitImplPtr& trait)
    {
        if (!trait || !m_visitedTraits.insert(trait.get()).second) {
            return;
        }
        addTrait(trait->getBaseTrait());
        addAll(trait->getMembers());
    }

private:
    static constexpr std::size_t scannedNames = 8;
    std::vector<std::string_view>& m_names;
    MemberOrder m_index;
    std::unordered_set<const velmora::TraitImpl*> m_visitedTraits;
};

} // namespace

std::shared_ptr<const MemberOrder> MemberOrders::orderOf(const velmora::ModelDeclPtr& model,
                                                         const velmora::VarAssignPtr& block)
{
    auto& known = m_byDeclaration[{model.get(), block.get()}];
    if (known.order) {
        return known.order;
    }
    auto listed = listNames(*model, block.get());
    m_shape.clear();
    for (const auto name : m_names) {
        m_shape.append(name);
        m_shape.push_back('\0');
    }
    auto& shared = m_byShape[m_shape];
    if (!shared) {
        if (listed.empty()) {
            listed.reserve(m_names.size());
            for (const auto name : m_names) {
                listed.emplace(std::string(name), listed.size());
            }
        }
        shared = std::make_shared<const MemberOrder>(std::move(listed));
    }
    known = {model, block, shared};
    return shared;
}

MemberOrder MemberOrders::listNames(const velmora::ModelDeclaration& model,
                                    const velmora::VarAssignment* block)
{
    m_names.clear();
    NameListing listing{m_names};
    std::vector<const velmora::ModelDeclaration*> chain;
    std::unordered_set<const velmora::ModelDeclaration*> seen;
    for (const velmora::ModelDeclaration* current = &model; current && seen.insert(current).second;
         current = current->getBaseModel().get()) {
        chain.push_back(current);
    }
    for (auto current = chain.rbegin(); current != chain.rend(); ++current) {
        for (const auto& trait : (*current)->getTraits()) {
            listing.addTrait(trait);
        }
        listing.addAll((*current)->getMembers());
    }
    if (block) {
        for (const auto& nested : block->getNestedAssignments()) {
            if (nested) {
                listing.add(*nested);
            }
        }
    }
    return listing.takeIndex();
}

} // namespace velmora::Core
