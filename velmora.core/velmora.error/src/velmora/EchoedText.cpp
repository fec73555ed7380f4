#include "velmora/EchoedText.h"

namespace velmora {

namespace {

// A byte as a hex escape ("\x1b").
std::string_view hexEscape(unsigned char byte, char (&hex)[5])
{
    constexpr char digits[] = "0123456789abcdef";
    hex[0] = '\\';
    hex[1] = 'x';
    hex[2] = digits[byte >> 4];
    hex[3] = digits[byte & 0xf];
    return {hex, 4};
}

// A control character as an escape ("\n", "\x1b"); nothing for any other byte.
std::string_view escapeOf(unsigned char byte, char (&hex)[5])
{
    switch (byte) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    if (byte >= 0x20 && byte != 0x7f) {
        return {};
    }
    return hexEscape(byte, hex);
}

// The length of the well-formed UTF-8 character that `text` starts with; 0 when its first byte
// starts none (a continuation byte, a lead byte of an overlong form, a surrogate or a code point
// past U+10FFFF, or a character cut short).
std::size_t characterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : low;
        high = lead == 0xed ? 0x9f : high;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : low;
        high = lead == 0xf4 ? 0x8f : high;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xbf)) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string echoed(std::string_view text, std::size_t limit)
{
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        char hex[5];
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = characterLength(text.substr(i));
        std::string_view piece;
        if (length == 0) {
            // A byte that is no part of a character is shown as a control byte is.
            piece = hexEscape(byte, hex);
        } else if (length == 1) {
            const auto escape = escapeOf(byte, hex);
            piece = escape.empty() ? text.substr(i, 1) : escape;
        } else {
            piece = text.substr(i, length);
        }
        // Neither an escape nor a character is split.
        if (result.size() + piece.size() > limit) {
            return result + "\xE2\x80\xA6";
        }
        result += piece;
        i += length == 0 ? 1 : length;
    }
    return result;
}

} // namespace velmora
