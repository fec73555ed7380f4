#pragma once

#include "kvo/Name.h"

#include <cstdint>
#include <vector>

namespace kvoCollide {

// The collision groups of a geometry, by id and by name, each in the order first added.
class CollisionGroupSet {
public:
    // False when the group is already in the set.
    bool add(std::uint32_t id);
    bool add(const kvo::Name& name);
    bool remove(std::uint32_t id);
    bool remove(const kvo::Name& name);

    const std::vector<std::uint32_t>& getIds() const { return m_ids; }
    const std::vector<kvo::Name>& getNames() const { return m_names; }

private:
    std::vector<std::uint32_t> m_ids;
    std::vector<kvo::Name> m_names;
};

} // namespace kvoCollide
