#pragma once

#include "kvo/Name.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kvoCollide {

// The collision groups of a geometry, by id and by name, each in the order first added.
class CollisionGroupSet {
public:
    // False when the group is already in the set.
    bool add(std::uint32_t id);
    bool add(const kvo::Name& name);
    // Each group the set does not hold yet, in order; many at once cost n log n.
    void add(std::span<const std::uint32_t> ids);
    void add(std::span<const kvo::Name> names);
    bool remove(std::uint32_t id);
    bool remove(const kvo::Name& name);

    const std::vector<std::uint32_t>& getIds() const { return m_ids; }
    const std::vector<kvo::Name>& getNames() const { return m_names; }

private:
    std::vector<std::uint32_t> m_ids;
    std::vector<kvo::Name> m_names;
};

} // namespace kvoCollide
