/*
 * Computes a SHA-1 digest of data that may arrive in pieces of any length. Bytes that do not fill
 * a block wait in the buffer between updates, and each full block is mixed into the five chaining
 * words. finish pads the rest and writes those words out, but leaves them and the byte count as
 * they are, so reset has to come before the next message.
 */
#include "velmora/Sha1.h"

#include <algorithm>
#include <cstring>

namespace velmora::Core {

namespace {

std::uint32_t rotateLeft(std::uint32_t value, int bits)
{
    // `bits` must lie between 1 and 31: a shift by 32 would be undefined.
    return (value << bits) | (value >> (32 - bits));
}

} // namespace

void Sha1::reset()
{
    byteCount = 0;
    bufferedCount = 0;
    chaining = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
}

void Sha1::update(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    byteCount += length;
    while (length > 0) {
        // Whole blocks are hashed straight from the caller's memory, but only when no earlier
        // bytes wait ahead of them. From an empty buffer, 150 bytes make two blocks and leave 22
        // buffered.
        if (bufferedCount == 0 && length >= BlockSize) {
            processBlock(bytes);
            bytes += BlockSize;
            length -= BlockSize;
            continue;
        }
        const std::size_t take = std::min<std::size_t>(BlockSize - bufferedCount, length);
        std::memcpy(buffer.data() + bufferedCount, bytes, take);
        bufferedCount += take;
        bytes += take;
        length -= take;
        if (bufferedCount == BlockSize) {
            processBlock(buffer.data());
            bufferedCount = 0;
        }
    }
}

void Sha1::finish(std::uint8_t* digest)
{
    const std::uint64_t bitCount = byteCount * 8;
    // There is room for the marker because update never leaves a full buffer behind.
    buffer[bufferedCount++] = 0x80;
    // The last 8 bytes are needed for the length. After 55 buffered bytes the marker makes 56,
    // which still fits; after 56 it makes 57, so this block is zero-filled and hashed and the
    // length goes into another.
    if (bufferedCount > BlockSize - 8) {
        std::memset(buffer.data() + bufferedCount, 0, BlockSize - bufferedCount);
        processBlock(buffer.data());
        bufferedCount = 0;
    }
    std::memset(buffer.data() + bufferedCount, 0, BlockSize - 8 - bufferedCount);
    for (int i = 0; i < 8; ++i) {
        // Big-endian: the lowest byte of the bit count lands in the last byte of the block.
        buffer[BlockSize - 1 - i] = static_cast<std::uint8_t>(bitCount >> (8 * i));
    }
    processBlock(buffer.data());
    bufferedCount = 0;
    for (std::size_t word = 0; word < chaining.size(); ++word) {
        for (int i = 0; i < 4; ++i) {
            digest[word * 4 + i] = static_cast<std::uint8_t>(chaining[word] >> (24 - 8 * i));
        }
    }
}

Sha1::Digest Sha1::finish()
{
    Digest digest;
    finish(digest.data());
    return digest;
}

void Sha1::processBlock(const std::uint8_t* block)
{
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // Words are assembled by shifts, so the result depends neither on the machine's byte order
        // nor on the block's alignment.
        w[t] = (std::uint32_t(block[t * 4]) << 24) | (std::uint32_t(block[t * 4 + 1]) << 16) |
               (std::uint32_t(block[t * 4 + 2]) << 8) | std::uint32_t(block[t * 4 + 3]);
    }
    for (int t = 16; t < 80; ++t) {
        w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    }
    std::uint32_t a = chaining[0], b = chaining[1], c = chaining[2], d = chaining[3],
                  e = chaining[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f;
        std::uint32_t k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t temp = rotateLeft(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    // Adding to the old values instead of replacing them makes the digest depend on all earlier
    // blocks.
    chaining[0] += a;
    chaining[1] += b;
    chaining[2] += c;
    chaining[3] += d;
    chaining[4] += e;
}

} // namespace velmora::Core
