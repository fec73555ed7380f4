/*
 * Generates random UUIDs from one process-wide sequence and formats them as text. Access to the
 * sequence is serialised by uuidMutex. It seeds itself from the random device on first use unless
 * seed() has been called before.
 */
#include "kvo/Uuid.h"
#include "kvo/UuidGenerator.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <random>

namespace kvo {

std::string Uuid::str() const
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // Sixteen bytes give 32 hex digits, plus four dashes.
    text.reserve(36);
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(digits[m_bytes[i] >> 4]);
        text.push_back(digits[m_bytes[i] & 0xf]);
    }
    return text;
}

bool Uuid::isNil() const
{
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0; });
}

namespace {

// SplitMix64: a full-period 64-bit sequence with well-mixed output.
class UuidSequence {
public:
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    void seed(std::uint64_t value) { m_state = value; }

private:
    std::uint64_t m_state = 0;
};

std::mutex uuidMutex;
std::optional<UuidSequence> uuidSequence;

// The caller must hold uuidMutex, as the first call creates and seeds the sequence.
UuidSequence& sequence()
{
    if (!uuidSequence) {
        std::random_device device;
        uuidSequence.emplace();
        uuidSequence->seed((std::uint64_t{device()} << 32) ^ device());
    }
    return *uuidSequence;
}

} // namespace

Uuid UuidGenerator::generate()
{
    std::array<std::uint8_t, 16> bytes{};
    {
        std::lock_guard lock(uuidMutex);
        auto& source = sequence();
        for (std::size_t half = 0; half < 2; ++half) {
            const auto word = source.next();
            for (std::size_t i = 0; i < 8; ++i) {
                // The highest byte of each word goes first, so the ids for a given seed do not
                // depend on the machine's byte order.
                bytes[half * 8 + i] = static_cast<std::uint8_t>(word >> (56 - 8 * i));
            }
        }
    }
    // Marks the id as version 4 with the standard variant: 0xab becomes 0x4b here, and 0xff
    // becomes 0xbf in byte 8. A generated id is therefore never nil.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

// Restarts the sequence, so the same seed yields the same ids in the same order.
void UuidGenerator::seed(std::uint64_t value)
{
    std::lock_guard lock(uuidMutex);
    uuidSequence.emplace();
    uuidSequence->seed(value);
}

} // namespace kvo
