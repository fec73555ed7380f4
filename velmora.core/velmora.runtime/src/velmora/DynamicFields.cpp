#include "velmora/DynamicFields.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace velmora::Core {

const Any* DynamicFields::find(const std::string& name) const
{
    const auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
}

void DynamicFields::store(const std::string& name, Any&& value)
{
    if (const auto found = m_index.find(name); found != m_index.end()) {
        m_entries[found->second].second = std::move(value);
        return;
    }
    // After every entry of the same or a lower rank once sorted: unnamed members keep the order
    // in which they were first stored.
    const std::size_t rank = rankOf(name);
    if (!m_ranks.empty() && rank < m_ranks.back()) {
        m_ordered = false;
    }
    m_index.emplace(name, m_entries.size());
    m_entries.emplace_back(name, std::move(value));
    m_ranks.push_back(rank);
}

void DynamicFields::setOrder(std::shared_ptr<const MemberOrder> order)
{
    m_order = std::move(order);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_ranks[i] = rankOf(m_entries[i].first);
    }
    m_ordered = std::is_sorted(m_ranks.begin(), m_ranks.end());
}

const std::vector<DynamicFields::Entry>& DynamicFields::ordered() const
{
    if (m_ordered) {
        return m_entries;
    }
    std::vector<std::size_t> positions(m_entries.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::stable_sort(positions.begin(), positions.end(),
                     [this](std::size_t a, std::size_t b) { return m_ranks[a] < m_ranks[b]; });
    std::vector<Entry> entries;
    std::vector<std::size_t> ranks;
    entries.reserve(m_entries.size());
    ranks.reserve(m_ranks.size());
    for (const auto position : positions) {
        entries.push_back(std::move(m_entries[position]));
        ranks.push_back(m_ranks[position]);
    }
    m_entries = std::move(entries);
    m_ranks = std::move(ranks);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_index[m_entries[i].first] = i;
    }
    m_ordered = true;
    return m_entries;
}

std::size_t DynamicFields::rankOf(const std::string& name) const
{
    if (m_order) {
        if (const auto found = m_order->find(name); found != m_order->end()) {
            return found->second;
        }
    }
    return std::numeric_limits<std::size_t>::max();
}

} // namespace velmora::Core
