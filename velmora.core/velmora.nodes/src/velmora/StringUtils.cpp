/*
 * Splits text at a separator and joins strings with one. An empty separator leaves the text whole,
 * since find would match it at each position without advancing.
 */
#include "velmora/StringUtils.h"

namespace velmora {

std::vector<std::string> splitString(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.push_back(text);
        return parts;
    }
    std::size_t position = 0;
    for (std::size_t found = text.find(separator, position); found != std::string::npos;
         found = text.find(separator, position)) {
        parts.push_back(text.substr(position, found - position));
        position = found + separator.size();
    }
    // The rest is added even when empty, so a..b split at a dot gives a, an empty part and b.
    parts.push_back(text.substr(position));
    return parts;
}

// A start at or past the end gives an empty string.
std::string joinStrings(const std::vector<std::string>& strings, const std::string& separator,
                        std::size_t start)
{
    std::string joined;
    for (std::size_t i = start; i < strings.size(); ++i) {
        if (i != start) {
            joined += separator;
        }
        joined += strings[i];
    }
    return joined;
}

} // namespace velmora
