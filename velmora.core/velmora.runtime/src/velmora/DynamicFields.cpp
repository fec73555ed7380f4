#include "velmora/DynamicFields.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace velmora::Core {

const Any* DynamicFields::find(const std::string& name) const
{
    const auto position = positionOf(name);
    return position == m_entries.size() ? nullptr : &m_entries[position].second;
}

void DynamicFields::store(const std::string& name, Any&& value)
{
    if (const auto position = positionOf(name); position != m_entries.size()) {
        m_entries[position].second = std::move(value);
        return;
    }
    // After every entry of the same or a lower rank once sorted: unnamed members keep the order
    // in which they were first stored.
    const std::size_t rank = rankOf(name);
    if (!m_ranks.empty() && rank < m_ranks.back()) {
        m_ordered = false;
    }
    m_entries.emplace_back(name, std::move(value));
    m_ranks.push_back(rank);
    if (!m_index.empty()) {
        m_index.emplace(name, m_entries.size() - 1);
    } else {
        indexEntries();
    }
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
    m_index.clear();
    indexEntries();
    m_ordered = true;
    return m_entries;
}

std::size_t DynamicFields::positionOf(const std::string& name) const
{
    if (!m_index.empty()) {
        const auto found = m_index.find(name);
        return found == m_index.end() ? m_entries.size() : found->second;
    }
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& entry) { return entry.first == name; });
    return static_cast<std::size_t>(found - m_entries.begin());
}

void DynamicFields::indexEntries() const
{
    if (m_entries.size() <= scannedUpTo) {
        return;
    }
    m_index.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_index.emplace(m_entries[i].first, i);
    }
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
