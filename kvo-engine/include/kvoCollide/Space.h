#pragma once

#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/DisabledCollisionsState.h"

#include <cstdint>
#include <span>
#include <utility>

namespace kvoCollide {

// The collision space of a simulation: which pairs of collision groups must not collide.
// Disabling keeps a pair once in each written order, so (a, b) and (b, a) are two entries;
// enabling removes one entry of the pair, the written order first.
class Space : public kvo::Referenced {
public:
    void setEnablePair(std::uint32_t group1, std::uint32_t group2, bool enable);
    void setEnablePair(const kvo::Name& group1, const kvo::Name& group2, bool enable);
    // setEnablePair(a, b, false) of each pair, many at once in n log n.
    void disablePairs(std::span<const std::pair<std::uint32_t, std::uint32_t>> pairs);
    void disablePairs(std::span<const std::pair<kvo::Name, kvo::Name>> pairs);
    // False when some entry disables the pair, in either order.
    bool getEnablePair(std::uint32_t group1, std::uint32_t group2) const;
    bool getEnablePair(const kvo::Name& group1, const kvo::Name& group2) const;

    DisabledCollisionsState findDisabledCollisionsState() const;

private:
    std::vector<DisabledCollisionsState::IdPair> m_ids;
    std::vector<DisabledCollisionsState::NamePair> m_names;
};

using SpaceRef = kvo::ref_ptr<Space>;

} // namespace kvoCollide
