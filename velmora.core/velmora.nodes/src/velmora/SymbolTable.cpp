/*
 * Maps names to nodes in the order they were added, scanning the entries while they are few and
 * using a hash index once they exceed scannedUpTo. The index stores positions, which stay right
 * when the entries move as the list grows.
 */
#include "velmora/SymbolTable.h"

#include <algorithm>

namespace velmora {

void SymbolTable::add(const std::string& name, NodePtr node)
{
    // The first node under a name wins; a later one is dropped silently.
    if (find(name)) {
        return;
    }
    m_entries.emplace_back(name, std::move(node));
    m_dotted = m_dotted || name.find('.') != std::string::npos;
    if (m_index) {
        m_index->emplace(name, m_entries.size() - 1);
    } else if (m_entries.size() > scannedUpTo) {
        m_index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        m_index->reserve(m_entries.size());
        for (std::size_t k = 0; k < m_entries.size(); ++k) {
            m_index->emplace(m_entries[k].first, k);
        }
    }
}

// The pointer refers into m_entries, so it must not be kept across a later add or clear.
const NodePtr* SymbolTable::find(const std::string& name) const
{
    if (m_index) {
        const auto found = m_index->find(name);
        return found != m_index->end() ? &m_entries[found->second].second : nullptr;
    }
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&name](const auto& entry) { return entry.first == name; });
    return found != m_entries.end() ? &found->second : nullptr;
}

void SymbolTable::clear()
{
    m_entries.clear();
    m_index.reset();
    m_dotted = false;
}

} // namespace velmora
