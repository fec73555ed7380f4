#include "MemberOrders.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <unordered_set>

namespace velmora::Core {

namespace {

// Appends the member names of assignments to `names`, each once. A few names are found by a
// scan; an index by name is made only for a list of more than `scannedNames`.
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
            if (m_index.insert(name).second) {
                m_names.push_back(name);
            }
            return;
        }
        if (std::find(m_names.begin(), m_names.end(), name) != m_names.end()) {
            return;
        }
        m_names.push_back(name);
        if (m_names.size() > scannedNames) {
            m_index.insert(m_names.begin(), m_names.end());
        }
    }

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
    std::unordered_set<std::string_view> m_index;
    std::unordered_set<const velmora::TraitImpl*> m_visitedTraits;
};

} // namespace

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
}

} // namespace velmora::Core
