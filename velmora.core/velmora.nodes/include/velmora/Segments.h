#pragma once

// Dotted names held as token lists (one token per name, no dot tokens).
//
// A name may hold dots itself (`link_1.001` in model text), so the joined text writes such a
// name between backquotes, as model text does: the member `a.b` is "`a.b`" and the path a.b is
// "a.b", and the joined text is a key that tells any two lists of names apart. A backquote
// within a backquoted name is doubled. Names without dots or backquotes, nearly all of them,
// are joined as they are.

#include "velmora/Token.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// Whether `name` goes between backquotes in a joined text: it holds a dot or a backquote.
bool segmentNeedsQuotes(std::string_view name);

// The texts of all tokens joined with "."; empty for an empty list.
std::string segmentsToString(std::span<const Token> segments);

// The texts of all tokens but the last joined with "."; empty for zero or one token.
std::string segmentsToStringExceptLast(std::span<const Token> segments);

// The texts of the first `count` tokens joined with "."; `count` must not exceed
// the number of tokens.
std::string segmentsToStringFirst(std::span<const Token> segments, std::size_t count);

} // namespace velmora
