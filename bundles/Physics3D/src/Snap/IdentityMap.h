#pragma once

// A map keyed by object identity that keeps its entries in the order first inserted. The keys
// are not owned: the objects outlive the map. Look-ups go through a hash index on the key's
// address; iteration follows the entries, never the index, so every loop over the map is
// deterministic.

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::Physics3D::Snap {

template <typename Key, typename Value>
class IdentityMap {
public:
    using Entry = std::pair<Key*, Value>;

    // The value stored under `key`; null when there is none.
    Value* find(const Key* key)
    {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    const Value* find(const Key* key) const
    {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    bool contains(const Key* key) const { return m_index.count(key) > 0; }

    // Stores `value` under `key`; a key stored before keeps its place and takes the new value.
    Value& insertOrAssign(Key* key, Value value)
    {
        if (Value* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
        return m_entries.back().second;
    }

    // Removes every entry whose key and value `remove` accepts, keeping the order of the others;
    // `remove` sees the entries in order, each once.
    template <typename Predicate>
    void removeIf(Predicate remove)
    {
        const auto kept =
            std::remove_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& entry) { return remove(entry.first, entry.second); });
        m_entries.erase(kept, m_entries.end());
        m_index.clear();
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            m_index.emplace(m_entries[i].first, i);
        }
    }

    typename std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<const Key*, std::size_t> m_index;
};

} // namespace velmora::Physics3D::Snap
