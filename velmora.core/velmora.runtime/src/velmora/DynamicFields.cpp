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
    // After every entry of the same or a lower rank: unnamed members keep the order in which
    // they were first stored.
    const std::size_t rank = rankOf(name);
    const auto place = std::upper_bound(m_ranks.begin(), m_ranks.end(), rank);
    const auto position = static_cast<std::size_t>(place - m_ranks.begin());
    m_ranks.insert(place, rank);
    m_entries.emplace(m_entries.begin() + static_cast<std::ptrdiff_t>(position), name,
                      std::move(value));
    reindexFrom(position);
}

void DynamicFields::setOrder(std::shared_ptr<const MemberOrder> order)
{
    m_order = std::move(order);
    if (m_entries.empty()) {
        return;
    }
    std::vector<std::size_t> ranks(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        ranks[i] = rankOf(m_entries[i].first);
    }
    std::vector<std::size_t> positions(m_entries.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
    std::vector<Entry> entries;
    entries.reserve(m_entries.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        entries.push_back(std::move(m_entries[positions[i]]));
        m_ranks[i] = ranks[positions[i]];
    }
    m_entries = std::move(entries);
    reindexFrom(0);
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

void DynamicFields::reindexFrom(std::size_t first)
{
    for (std::size_t i = first; i < m_entries.size(); ++i) {
        m_index.insert_or_assign(m_entries[i].first, i);
    }
}

} // namespace velmora::Core
