#pragma once

// The members of an object that no generated class holds as a typed field, listed in member
// order: first the members the object's model declaration names, in the order of a
// MemberOrder (a base model's members before the derived model's, source order within each),
// then every other member in the order it was first stored. A name stored again keeps its
// place. Look-ups go through a hash index; no listing follows hash or address order.

#include "velmora/Any.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::Core {

// Member name -> rank: the place of the member among those a model declaration names.
using MemberOrder = std::unordered_map<std::string, std::size_t>;

class DynamicFields {
public:
    using Entry = std::pair<std::string, Any>;

    // The value stored under `name`; null when there is none.
    const Any* find(const std::string& name) const;
    // Stores `value` under `name`, replacing an earlier value in its place.
    void store(const std::string& name, Any&& value);
    // Sets the order of the named members; members stored before are put in that order too.
    void setOrder(std::shared_ptr<const MemberOrder> order);

    std::vector<Entry>::const_iterator begin() const { return ordered().begin(); }
    std::vector<Entry>::const_iterator end() const { return ordered().end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

private:
    // The entries in member order. A new name is appended, as values come in evaluation order
    // rather than member order; the first listing after a name stored out of order sorts the
    // entries once, instead of every store moving the entries after its place. (An object is
    // filled by one thread before others read it.)
    const std::vector<Entry>& ordered() const;
    // The rank of a name; the largest value for a name the order does not hold.
    std::size_t rankOf(const std::string& name) const;
    // The place of `name` in m_entries; m_entries.size() when there is none.
    std::size_t positionOf(const std::string& name) const;
    // Fills m_index with every entry once there are more than `scannedUpTo`.
    void indexEntries() const;

    mutable std::vector<Entry> m_entries;
    mutable std::vector<std::size_t> m_ranks;
    // Name -> place in m_entries, kept only for more than `scannedUpTo` entries: most objects
    // hold a few members, which a scan finds as fast, and a map per object would make up much
    // of a large model's memory.
    static constexpr std::size_t scannedUpTo = 8;
    mutable std::unordered_map<std::string, std::size_t> m_index;
    // Whether the ranks of the entries ascend (equal ranks in the order first stored).
    mutable bool m_ordered = true;
    std::shared_ptr<const MemberOrder> m_order;
};

} // namespace velmora::Core
