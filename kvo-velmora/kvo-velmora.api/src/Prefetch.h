#pragma once

// Loads of model objects started ahead of their use. A model object spans several cache lines
// (its fields lie past the object base); taking a shared pointer to it touches only the first,
// with a locked increment that the processor does not overlap with later loads. Prefetching
// every line of the objects about to be read lets their misses overlap instead of following one
// another.

#include <cstddef>

namespace kvovelmora {

// Starts loading the lines of an object of class T (its size) at the address.
template <typename T>
void prefetchObject(const void* object)
{
    constexpr std::size_t line = 64;
    if (object) {
        const auto* bytes = static_cast<const char*>(object);
        for (std::size_t offset = 0; offset < sizeof(T); offset += line) {
            __builtin_prefetch(bytes + offset);
        }
    }
}

} // namespace kvovelmora
