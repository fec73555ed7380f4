#pragma once

// Loads of model objects started ahead of their use. A model object spans several cache lines
// (its fields lie past the object base); taking a shared pointer to it touches only the first,
// with a locked increment that the processor does not overlap with later loads. Prefetching
// every line of the objects about to be read lets their misses overlap instead of following one
// another.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Calls `visit` with the name and object of each entry in order, loading the object a few
// entries ahead first, so that the misses of a walk over objects spread through a large model
// overlap.
template <typename T, typename Visit>
void forEachPrefetched(const std::vector<std::pair<std::string, std::shared_ptr<T>>>& entries,
                       Visit visit)
{
    constexpr std::size_t ahead = 4;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + ahead < entries.size()) {
            prefetchObject<T>(entries[i + ahead].second.get());
        }
        visit(entries[i].first, entries[i].second);
    }
}

} // namespace kvovelmora
