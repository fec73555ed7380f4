#pragma once

// The members of an object that no generated class holds as a typed field, listed in member
// order: first the members the object's model declaration names, in the order of a
// MemberOrder (a base model's members before the derived model's, source order within each),
// then every other member in the order it was first stored. A name stored again keeps its
// place. Look-ups scan a few entries and go through a hash index beyond; no listing follows
// hash or address order.
//
// Most objects hold no such member, and every walk over objects asks each one for its members:
// an object without them keeps a null pointer and its order, and its walk reads that one word.
// The entries live out of line, allocated at the first store.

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

    DynamicFields();
    DynamicFields(const DynamicFields&) = delete;
    DynamicFields& operator=(const DynamicFields&) = delete;
    ~DynamicFields();

    // The value stored under `name`; null when there is none.
    const Any* find(const std::string& name) const;
    // Stores `value` under `name`, replacing an earlier value in its place.
    void store(const std::string& name, Any&& value);
    // Sets the order of the named members; members stored before are put in that order too.
    void setOrder(std::shared_ptr<const MemberOrder> order);

    const Entry* begin() const;
    const Entry* end() const;
    std::size_t size() const;
    bool empty() const { return !m_stored; }

private:
    struct Stored;

    // The entries in member order. A new name is appended, as values come in evaluation order
    // rather than member order; the first listing after a name stored out of order sorts the
    // entries once, instead of every store moving the entries after its place. (An object is
    // filled by one thread before others read it.)
    const std::vector<Entry>& ordered() const;
    // The rank of a name; the largest value for a name the order does not hold.
    std::size_t rankOf(const std::string& name) const;

    // Null until the first store; entries are never taken away.
    std::unique_ptr<Stored> m_stored;
    std::shared_ptr<const MemberOrder> m_order;
};

} // namespace velmora::Core
