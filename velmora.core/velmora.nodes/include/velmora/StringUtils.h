#pragma once

// Splitting and joining of plain texts: bundle path lists, dotted names, JSON fragments.

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

// Splits `text` at every occurrence of the whole `separator`, left to right.
// Nothing is trimmed or dropped: the result has one element more than the text has
// separators ("a;;b" gives "a", "", "b"; "" gives one empty string). An empty separator
// gives the whole text as the only element.
std::vector<std::string> splitString(const std::string& text, const std::string& separator);

// The strings from `start` to the end joined with `separator`; empty when `start` is not
// below the number of strings.
std::string joinStrings(const std::vector<std::string>& strings, const std::string& separator,
                        std::size_t start);

} // namespace velmora
