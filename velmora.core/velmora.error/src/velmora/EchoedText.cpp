#include "velmora/EchoedText.h"

namespace velmora {

namespace {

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
    constexpr char digits[] = "0123456789abcdef";
    hex[0] = '\\';
    hex[1] = 'x';
    hex[2] = digits[byte >> 4];
    hex[3] = digits[byte & 0xf];
    return {hex, 4};
}

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

} // namespace

std::string echoed(std::string_view text, std::size_t limit)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char hex[5];
        const auto escape = escapeOf(static_cast<unsigned char>(text[i]), hex);
        const auto piece = escape.empty() ? text.substr(i, 1) : escape;
        if (result.size() + piece.size() > limit) {
            // A multi-byte character is not split: the bytes of it already taken go.
            if (isContinuationByte(text[i])) {
                for (int back = 0; back < 3 && !result.empty() && isContinuationByte(result.back());
                     ++back) {
                    result.pop_back();
                }
                if (!result.empty() && static_cast<unsigned char>(result.back()) >= 0xc0) {
                    result.pop_back();
                }
            }
            return result + "\xE2\x80\xA6";
        }
        result += piece;
    }
    return result;
}

} // namespace velmora
