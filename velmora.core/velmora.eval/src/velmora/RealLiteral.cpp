/*
 * Converts a Real token's text to a double, adding the literal and its position to the message
 * when the value is out of range.
 */
#include "RealLiteral.h"

#include "velmora/Document.h"
#include "velmora/EchoedText.h"
#include "velmora/NumberText.h"

#include <fmt/format.h>

#include <stdexcept>

namespace velmora::Core {

double readRealLiteral(const velmora::Token& token, const velmora::Document* document)
{
    try {
        return velmora::numberTextToDouble(token.text);
    } catch (const std::out_of_range& error) {
        // Without a document the source id is empty; other exceptions pass through unchanged.
        throw std::out_of_range(fmt::format(
            "{}: the Real literal {} at {}:{}:{} does not fit in a double", error.what(),
            echoed(token.text), echoed(document ? document->getSourceId() : std::string()),
            token.line, token.column));
    }
}

} // namespace velmora::Core
