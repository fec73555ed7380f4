#pragma once

#include "kvo/Uuid.h"

#include <cstdint>

namespace kvo {

// Random (version 4) uuids from a 64-bit generator that is seeded once from the system, so
// that no uuid costs a system call. seed() restarts the sequence: tests and exported texts
// that need the same uuids from run to run seed first.
class UuidGenerator {
public:
    static Uuid generate();
    static void seed(std::uint64_t value);
};

} // namespace kvo
