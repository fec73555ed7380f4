#include "velmora/BundleConfig.h"

namespace velmora::Bundle {

namespace {

// The text between `open` leading and `close` trailing characters, or "" when the text is too short.
std::string strip(const std::string& text, std::size_t open, std::size_t close)
{
    if (text.size() < open + close) {
        return {};
    }
    return text.substr(open, text.size() - open - close);
}

} // namespace

std::string dependencyText(const Token& token)
{
    switch (token.kind) {
    case TokenType::String:
        return strip(token.text, 1, 1);
    case TokenType::MultilineString:
        return strip(token.text, 3, 3);
    case TokenType::ImportPath:
        return strip(token.text, 2, 1);
    default:
        return {};
    }
}

std::pair<std::string, std::string> splitDependency(const std::string& entry)
{
    const auto separator = entry.find("==");
    if (entry.size() <= 1 || separator == std::string::npos) {
        return {entry, {}};
    }
    return {entry.substr(0, separator), entry.substr(separator + 2)};
}

} // namespace velmora::Bundle
