#pragma once

#include "velmora/ErrorReporter.h"
#include "velmora/Node.h"

#include <cstddef>
#include <string>

namespace velmora {

// Turns Velmora text into a syntax tree. Parsing never throws on bad text: every fault
// is reported as a numbered syntax error and the parser goes on, so a document is always
// returned, holding every top-level item that could be built.
class Parser {
public:
    // How deeply brackets, unary minus, operator chains and nested assignment blocks may
    // nest. Deeper text is reported (10027, whose text names this limit) at the first token
    // past it and skipped, so that no syntax tree is deeper than walking it recursively can
    // bear.
    static constexpr std::size_t maxNestingDepth = 256;

    // Tokenizes and parses `source`. Errors go to `reporter` under `sourceId`, which is
    // also the path that import paths written with "@" are resolved against. Text with a CR
    // but no LF is reported (10028, at 1:1): its lines are CR-ended, which ends no line. In
    // text with LFs that has errors, the first CR without an LF after it is reported first
    // (10029, at the CR).
    static DocPtr parse(const std::string& source, std::string sourceId, ErrorReporter& reporter);
};

} // namespace velmora
