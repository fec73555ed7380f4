#pragma once

#include "velmora/Token.h"

namespace velmora {
class Document;
}

namespace velmora::Core {

// The value of a Real number literal. A literal too small for a double gives the nearest
// double (zero or a subnormal); one too large raises std::out_of_range, whose text starts with
// "stod argument out of range" and names the literal and its place in `document` (may be null).
double readRealLiteral(const velmora::Token& token, const velmora::Document* document);

} // namespace velmora::Core
