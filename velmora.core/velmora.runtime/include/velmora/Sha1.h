#pragma once

// SHA-1 (FIPS 180-4), used for name-based version-5 uuids.

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora::Core {

class Sha1 {
public:
    static constexpr std::size_t DigestSize = 20;
    using Digest = std::array<std::uint8_t, DigestSize>;

    Sha1() { reset(); }

    // The initial chaining values; nothing hashed.
    void reset();
    // Hashes `length` more bytes; one call or many give the same digest.
    void update(const void* data, std::size_t length);
    // Pads, writes the 20-byte digest of everything passed to update and leaves the state spent
    // (reset before reusing it).
    void finish(std::uint8_t* digest);
    Digest finish();
    // The compression function over one 64-byte block.
    void processBlock(const std::uint8_t* block);

private:
    static constexpr std::size_t BlockSize = 64;

    std::uint64_t byteCount = 0;
    std::uint64_t bufferedCount = 0;
    std::array<std::uint8_t, BlockSize> buffer{};
    std::array<std::uint32_t, 5> chaining{};
};

} // namespace velmora::Core
