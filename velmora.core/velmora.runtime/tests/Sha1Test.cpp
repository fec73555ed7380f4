/*
 * Checks SHA-1 digests against known values, with the input given in one piece, in chunks of
 * several sizes and after a reset. Digests are compared as lower-case hex text.
 */
#include "velmora/Sha1.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Core {
namespace {

std::string toHex(const Sha1::Digest& digest)
{
    std::string text;
    for (auto byte : digest) {
        // Two digits for every byte, so 0x0a becomes "0a"; without the leading zero a digest that
        // starts with 00 98 would not match its text.
        text += fmt::format("{:02x}", byte);
    }
    return text;
}

std::string digestOf(const std::string& input)
{
    Sha1 sha1;
    sha1.update(input.data(), input.size());
    return toHex(sha1.finish());
}

TEST(Sha1Test, KnownDigests)
{
    struct Case {
        std::string input;
        const char* digest;
    };
    // Padding adds one byte and an eight-byte length: 55 + 1 + 8 fills a 64-byte block exactly,
    // while 56 bytes already need a second block.
    const std::vector<Case> cases = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // Lengths around the padding boundary: 55, 56, 63 and 64 bytes.
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(digestOf(c.input), c.digest);
    }
}

TEST(Sha1Test, OneUpdateOrManyGiveTheSameDigest)
{
    std::string input;
    for (int i = 0; i < 300; ++i) {
        input += static_cast<char>(i * 7);
    }
    const std::string whole = digestOf(input);
    // Sizes below, at and above the 64-byte block. The 300 bytes are no multiple of 64, so a
    // partly filled block of 44 bytes is left for finish.
    for (std::size_t chunk : {1u, 3u, 63u, 64u, 65u, 128u}) {
        SCOPED_TRACE(chunk);
        Sha1 sha1;
        for (std::size_t offset = 0; offset < input.size(); offset += chunk) {
            sha1.update(input.data() + offset, std::min(chunk, input.size() - offset));
        }
        EXPECT_EQ(toHex(sha1.finish()), whole);
    }
}

TEST(Sha1Test, ResetStartsAFreshDigest)
{
    Sha1 sha1;
    sha1.update("xyz", 3);
    sha1.finish();
    // Nothing of "xyz" may remain: the result must be the plain digest of "abc".
    sha1.reset();
    sha1.update("abc", 3);
    EXPECT_EQ(toHex(sha1.finish()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

} // namespace
} // namespace velmora::Core
