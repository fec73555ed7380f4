#include "RealLiteral.h"

#include "velmora/EchoedText.h"
#include "velmora/NumberText.h"

#include <fmt/format.h>

#include <stdexcept>

namespace velmora::Core {

double readRealLiteral(const velmora::Token& token, const std::string& sourceId)
{
    try {
        return velmora::numberTextToDouble(token.text);
    } catch (const std::out_of_range& error) {
        throw std::out_of_range(fmt::format(
            "{}: the Real literal {} at {}:{}:{} does not fit in a double", error.what(),
            echoed(token.text), echoed(sourceId), token.line, token.column));
    }
}

} // namespace velmora::Core
