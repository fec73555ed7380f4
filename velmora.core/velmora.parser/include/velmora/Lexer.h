#pragma once

#include "velmora/ErrorReporter.h"
#include "velmora/Token.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

// Splits source text into tokens. Never fails: lexical faults are reported to the reporter
// under sourceId, and the result always ends with one EndOfInput token.
std::vector<Token> tokenize(const char* source, std::size_t length, std::string sourceId,
                            ErrorReporter& reporter);

} // namespace velmora
