#include "velmora/Segments.h"

namespace velmora {

std::string segmentsToStringFirst(std::span<const Token> segments, std::size_t count)
{
    std::size_t length = count > 0 ? count - 1 : 0;
    for (std::size_t i = 0; i < count; ++i) {
        length += segments[i].text.size();
    }
    std::string result;
    result.reserve(length);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            result += '.';
        }
        result += segments[i].text;
    }
    return result;
}

std::string segmentsToString(std::span<const Token> segments)
{
    return segmentsToStringFirst(segments, segments.size());
}

std::string segmentsToStringExceptLast(std::span<const Token> segments)
{
    return segments.empty() ? std::string() : segmentsToStringFirst(segments, segments.size() - 1);
}

} // namespace velmora
