/*
 * Supplies the random bytes for uuids and holds the choice of name-based ones. The random engine
 * is seeded from the kernel at the first request and then kept, so later requests advance the same
 * sequence and a context that never asks reads no system randomness.
 */
#include "velmora/RuntimeContext.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velmora::Core {

namespace {

// Fills the buffer from the kernel's random source.
void fillFromSystem(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t filled = 0;
    while (filled < size) {
        // The kernel may deliver fewer bytes than asked for, so each round continues behind those
        // already filled.
        const ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            // A signal can interrupt the call before it delivers anything; only that error is
            // retried.
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
}

// A generator whose whole state comes from the system's randomness.
std::mt19937_64 seededEngine()
{
    std::array<std::uint32_t, 16> seed;
    fillFromSystem(seed.data(), sizeof seed);
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
}

} // namespace

RuntimeContext::RuntimeContext(std::shared_ptr<ErrorReporter> reporter)
    : errorReporter(std::move(reporter))
{}

void RuntimeContext::setUuidv5Namespace(std::string uuidNamespace)
{
    uuidMode = NameBasedUuids;
    namespaceId = std::move(uuidNamespace);
}

std::array<std::uint8_t, 16> RuntimeContext::randomUuidBytes()
{
    if (!randomEngine) {
        randomEngine.emplace(seededEngine());
    }
    std::array<std::uint8_t, 16> bytes;
    // Two 64-bit draws fill the 16 bytes; no version or variant bits are set here.
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = (*randomEngine)();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

} // namespace velmora::Core
