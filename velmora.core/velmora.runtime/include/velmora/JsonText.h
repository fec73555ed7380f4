#pragma once

// JSON values as the object tree of the velmora tool and its simulation lines write them: the one
// place that decides how strings are escaped and how reals are written.

#include <string>
#include <string_view>

namespace velmora::Core::json {

// Appends `text` as a JSON string, escaped by nlohmann-json: a quote, a backslash and the
// control characters escaped (\b, \f, \n, \r, \t, else \u00XX), each ill-formed UTF-8 sequence
// replaced by U+FFFD, everything else as it is.
void appendString(std::string& out, std::string_view text);

// Appends a real in the shortest form that reads back as the same double (std::to_chars), an
// infinity or a NaN as the string "inf", "-inf" or "nan".
void appendReal(std::string& out, double value);

} // namespace velmora::Core::json
