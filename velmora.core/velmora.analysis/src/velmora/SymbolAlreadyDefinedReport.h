#pragma once

#include "velmora/ErrorReporter.h"
#include "velmora/StringParameterError.h"
#include "velmora/Token.h"

#include <string>

namespace velmora {

// Reports 20006 for `symbol` at the token's line and column.
inline void reportSymbolAlreadyDefined(ErrorReporter& reporter, const Token& position,
                                       std::string sourceId, std::string symbol)
{
    reporter.reportError(SymbolAlreadyDefined::create(position.line, position.column,
                                                      std::move(sourceId), std::move(symbol)));
}

} // namespace velmora
