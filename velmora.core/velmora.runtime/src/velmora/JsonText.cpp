/*
 * Appends strings and reals to a growing JSON text. Strings free of special bytes are copied
 * between quotes and the others go through nlohmann::json; reals are printed by std::to_chars.
 */
#include "velmora/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velmora::Core::json {

void appendString(std::string& out, std::string_view text)
{
    // Most texts (names, uuids, type names) need nothing escaped: they are copied as they are.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\';
    });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // Valid UTF-8 stays unescaped, and invalid bytes become U+FFFD instead of raising an
    // exception.
    out += nlohmann::json(std::string(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendReal(std::string& out, double value)
{
    // JSON has no number for NaN or the infinities, so they are written as quoted words.
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        // The shortest text that reads back as the same double takes at most 24 characters, so it
        // fits.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        out.append(text, end);
    }
}

} // namespace velmora::Core::json
