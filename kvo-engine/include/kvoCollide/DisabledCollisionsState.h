#pragma once

#include "kvo/Name.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kvoCollide {

// The group pairs of a space that do not collide, in the order they were disabled.
class DisabledCollisionsState {
public:
    using IdPair = std::pair<std::uint32_t, std::uint32_t>;
    using NamePair = std::pair<kvo::Name, kvo::Name>;

    DisabledCollisionsState(std::vector<IdPair> ids, std::vector<NamePair> names)
        : m_ids(std::move(ids))
        , m_names(std::move(names))
    {}

    const std::vector<IdPair>& getDisabledIds() const { return m_ids; }
    const std::vector<NamePair>& getDisabledNames() const { return m_names; }

private:
    std::vector<IdPair> m_ids;
    std::vector<NamePair> m_names;
};

} // namespace kvoCollide
