/*
 * Joins name segments into a dotted string, putting a segment that holds a dot or backtick in
 * backticks so that its own dots cannot be taken for separators. The two whole-list functions pass
 * a count to segmentsToStringFirst, which measures the result before it builds it.
 */
#include "velmora/Segments.h"

#include <algorithm>

namespace velmora {

bool segmentNeedsQuotes(std::string_view name)
{
    // A plain loop: names are short, and a search for either byte costs a call per byte.
    for (const char c : name) {
        if (c == '.' || c == '`') {
            return true;
        }
    }
    return false;
}

// The count must not exceed the number of segments. Segments a and b.c take 1 separator + 1 + 3 +
// 2 quotes = 7 bytes.
std::string segmentsToStringFirst(std::span<const Token> segments, std::size_t count)
{
    // Zero segments need their own case, as count - 1 would wrap around.
    std::size_t length = count > 0 ? count - 1 : 0;
    bool anyQuoted = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& text = segments[i].text;
        length += text.size();
        if (segmentNeedsQuotes(text)) {
            anyQuoted = true;
            length += 2 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '`'));
        }
    }
    std::string result;
    result.reserve(length);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            result += '.';
        }
        const std::string& text = segments[i].text;
        if (!anyQuoted || !segmentNeedsQuotes(text)) {
            result += text;
            continue;
        }
        result += '`';
        for (const char c : text) {
            // A backtick inside a quoted name is doubled, which the count above made room for.
            if (c == '`') {
                result += '`';
            }
            result += c;
        }
        result += '`';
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
