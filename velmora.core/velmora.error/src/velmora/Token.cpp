/*
 * Makes tokens that do not come from source text, maps token kinds to their keyword spelling, and
 * works out where a token ends. The factories share one helper, and keyword takes its text from
 * keywordText, so the spelling of a keyword is kept in one place.
 */
#include "velmora/Token.h"

#include <utility>

namespace velmora {

namespace {

Token madeToken(TokenType kind, std::string text)
{
    // Line and column 0 mark a made token as having no place in a source.
    return Token{kind, std::move(text), 0, 0};
}

} // namespace

Token Token::fromBool(bool value)
{
    return value ? madeToken(TokenType::True, "true") : madeToken(TokenType::False, "false");
}

Token Token::none()
{
    return madeToken(TokenType::None, {});
}

Token Token::identifier(std::string text)
{
    return madeToken(TokenType::Identifier, std::move(text));
}

Token Token::stringLiteral(std::string text)
{
    return madeToken(TokenType::String, std::move(text));
}

Token Token::keyword(TokenType kind)
{
    switch (kind) {
    case TokenType::Is:
    case TokenType::Becomes:
    case TokenType::Fn:
    case TokenType::Static:
    case TokenType::Operator:
    case TokenType::Const:
    case TokenType::As:
    case TokenType::Trait:
    case TokenType::With:
        return madeToken(kind, std::string(keywordText(kind)));
    default:
        // A kind outside the list above keeps its kind but gets an empty text.
        return madeToken(kind, {});
    }
}

// The end is one past the last byte, with columns counted in bytes: "abc" at 3:5 ends at 3:8.
SourcePosition tokenEnd(const Token& token)
{
    if (token.kind != TokenType::MultilineString) {
        return {token.line, token.column + token.text.size()};
    }
    SourcePosition end{token.line, token.column};
    // A line feed moves to column 1 of the next line, so "\nabcd" at 2:10 ends at 3:5.
    for (char byte : token.text) {
        if (byte == '\n') {
            ++end.line;
            end.column = 1;
        } else {
            ++end.column;
        }
    }
    return end;
}

// The views point at string literals, so they stay valid for the whole run. Kinds without a fixed
// spelling give an empty view.
std::string_view keywordText(TokenType kind)
{
    switch (kind) {
    case TokenType::Is:
        return "is";
    case TokenType::Becomes:
        return "becomes";
    case TokenType::Fn:
        return "fn";
    case TokenType::Static:
        return "static";
    case TokenType::True:
        return "true";
    case TokenType::False:
        return "false";
    case TokenType::Operator:
        return "operator";
    case TokenType::Const:
        return "const";
    case TokenType::External:
        return "external";
    case TokenType::Import:
        return "import";
    case TokenType::As:
        return "as";
    case TokenType::Trait:
        return "trait";
    case TokenType::With:
        return "with";
    case TokenType::Delete:
        return "delete";
    default:
        return {};
    }
}

} // namespace velmora
