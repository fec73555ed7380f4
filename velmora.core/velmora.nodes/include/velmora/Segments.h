#pragma once

// Dotted names held as token lists (one token per name, no dot tokens).

#include "velmora/Token.h"

#include <cstddef>
#include <span>
#include <string>

namespace velmora {

// The texts of all tokens joined with "."; empty for an empty list.
std::string segmentsToString(std::span<const Token> segments);

// The texts of all tokens but the last joined with "."; empty for zero or one token.
std::string segmentsToStringExceptLast(std::span<const Token> segments);

// The texts of the first `count` tokens joined with "."; `count` must not exceed
// the number of tokens.
std::string segmentsToStringFirst(std::span<const Token> segments, std::size_t count);

} // namespace velmora
