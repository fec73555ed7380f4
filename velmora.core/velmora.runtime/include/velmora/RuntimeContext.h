#pragma once

// The settings that every object's initialisation reads: how uuids are made and the
// loading context's error reporter.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace velmora {
class ErrorReporter;
}

namespace velmora::Core {

class RuntimeContext {
public:
    static constexpr std::int32_t RandomUuids = 0;
    static constexpr std::int32_t NameBasedUuids = 1;

    // Random uuids, empty namespace.
    explicit RuntimeContext(std::shared_ptr<ErrorReporter> reporter);

    std::shared_ptr<ErrorReporter> getErrorReporter() const { return errorReporter; }

    // Switches to name-based version-5 uuids in the given namespace; the text is not checked.
    void setUuidv5Namespace(std::string uuidNamespace);

    // 0 random, 1 name-based; any other mode makes nil uuids.
    std::int32_t getUuidMode() const { return uuidMode; }
    void setUuidMode(std::int32_t mode) { uuidMode = mode; }
    const std::string& getUuidNamespace() const { return namespaceId; }

    // Sixteen random bytes for a random uuid, drawn from a generator that the first call seeds
    // from the system's randomness; later calls make no system call.
    std::array<std::uint8_t, 16> randomUuidBytes();

private:
    std::int32_t uuidMode = RandomUuids;
    std::string namespaceId;
    std::shared_ptr<ErrorReporter> errorReporter;
    std::optional<std::mt19937_64> randomEngine;
};

} // namespace velmora::Core
