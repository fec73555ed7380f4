#pragma once

#include "velmora/Node.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

// Nodes registered under names; the first registration of a name wins. Most tables (a model's
// members) hold a few names, which a scan of the entries finds; a table of more than
// `scannedUpTo` names keeps an index by name besides, so that registering and finding stay
// constant in time.
class SymbolTable {
public:
    // Room for `count` names, so that registering them does not grow the entries.
    void reserve(std::size_t count) { m_entries.reserve(count); }
    // Registers `node` under `name` unless the name is registered already.
    void add(const std::string& name, NodePtr node);
    // The node registered under `name`; null when the name is not registered.
    const NodePtr* find(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) != nullptr; }
    // Whether some registered name holds a dot: a dotted name is found in no other table.
    bool holdsDottedNames() const { return m_dotted; }
    void clear();

private:
    static constexpr std::size_t scannedUpTo = 8;
    std::vector<std::pair<std::string, NodePtr>> m_entries;
    // Name -> place in m_entries, made when the table grows past `scannedUpTo` names.
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> m_index;
    bool m_dotted = false;
};

} // namespace velmora
