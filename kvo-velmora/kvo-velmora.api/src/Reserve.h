#pragma once

// Room made ahead in the containers a mapping fills with one element per model entry of a kind.
// Grown once before a walk, they are not rehashed (every node read again) or moved as they fill.

#include <algorithm>
#include <cstddef>

namespace kvovelmora {

// Room for `total` elements in a vector or unordered container. It only ever grows, and at least
// to twice its present size: a model of many small systems, each asking for a little more in
// turn, still grows it geometrically. (An unordered container's reserve rehashes, and may
// shrink, whenever the bucket count it works out differs from the present one.)
template <typename Container>
void reserveFor(Container& container, std::size_t total)
{
    std::size_t room = 0;
    if constexpr (requires { container.bucket_count(); }) {
        room = static_cast<std::size_t>(static_cast<float>(container.bucket_count()) *
                                        container.max_load_factor());
    } else {
        room = container.capacity();
    }
    if (total > room) {
        container.reserve(std::max(total, 2 * container.size()));
    }
}

} // namespace kvovelmora
