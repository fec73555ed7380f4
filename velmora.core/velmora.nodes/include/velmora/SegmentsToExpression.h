#pragma once

// Member paths for trees built in code, without a parser.

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <vector>

namespace velmora {

// The expression a dotted path denotes: empty for an empty path, an identifier constant for
// one token, and for a.b.c the member access c of the member access b of the constant a.
ExprPtr segmentsToExpression(const std::vector<Token>& segments);

} // namespace velmora
