#pragma once

// Sets and maps keyed by uuid for the scene files. A tree of a large scene costs a cache miss
// per level of each lookup; a hash table costs about one. The hash takes keys drawn at random
// for each table, so a file cannot choose uuids that crowd into one bucket.

#include "kvo/Uuid.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace kvoIO::scene {

// Multiply-shift hashing of the uuid's four 32-bit words: for uuids chosen without knowing the
// keys, two of them share a hash with a probability of about 2^-32.
class UuidHash {
public:
    UuidHash()
    {
        std::random_device device;
        for (auto& key : m_keys) {
            key = std::uint64_t{device()} << 32 | device();
        }
    }

    std::size_t operator()(const kvo::Uuid& uuid) const
    {
        static_assert(sizeof(kvo::Uuid) == 16 && std::is_trivially_copyable_v<kvo::Uuid>);
        const auto words = std::bit_cast<std::array<std::uint32_t, 4>>(uuid);
        std::uint64_t sum = m_keys[4];
        for (std::size_t i = 0; i < words.size(); ++i) {
            sum += m_keys[i] * words[i];
        }
        return static_cast<std::size_t>(sum >> 32);
    }

private:
    std::array<std::uint64_t, 5> m_keys{};
};

using UuidSet = std::unordered_set<kvo::Uuid, UuidHash>;
template <typename T>
using UuidMap = std::unordered_map<kvo::Uuid, T, UuidHash>;

} // namespace kvoIO::scene
