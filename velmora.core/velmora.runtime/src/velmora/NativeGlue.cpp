/*
 * Raises std::runtime_error for calls with the wrong number of arguments or the wrong receiver,
 * each message starting with the given key.
 */
#include "velmora/NativeGlue.h"

#include <fmt/format.h>

#include <stdexcept>

namespace velmora::Core {

void checkArgumentCount(const std::vector<Any>& arguments, std::size_t expected, const char* key)
{
    if (arguments.size() != expected) {
        throw std::runtime_error(
            fmt::format("{} expects {} arguments, got {}", key, expected, arguments.size()));
    }
}

void checkMinimumArgumentCount(const std::vector<Any>& arguments, std::size_t expected,
                               const char* key)
{
    // Extra arguments pass: with an expected count of 2, three arguments are accepted and one
    // throws.
    if (arguments.size() < expected) {
        throw std::runtime_error(fmt::format("{} expects at least {} arguments, got {}", key,
                                             expected, arguments.size()));
    }
}

void throwWrongReceiver(const char* key)
{
    throw std::runtime_error(fmt::format("{} called on an object of another class", key));
}

} // namespace velmora::Core
