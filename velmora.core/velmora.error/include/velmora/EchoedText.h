#pragma once

// Text from outside (a file's names and literals) as messages and the tools show it: on one
// line, each control character escaped ("\n", "\x1b"), and, in messages, cut after a bounded
// length with "…".

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace velmora {

// The longest echo of an input in a message, in bytes.
inline constexpr std::size_t maxEcho = 200;

// `text` with its control characters escaped, cut after at most `limit` bytes (at a
// character's start) and ended with "…" when longer.
std::string echoed(std::string_view text, std::size_t limit = maxEcho);

// `text` whole, its control characters escaped.
inline std::string escapedControls(std::string_view text)
{
    return echoed(text, std::numeric_limits<std::size_t>::max());
}

} // namespace velmora
