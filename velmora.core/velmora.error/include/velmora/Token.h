#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Kinds of the tokens of Velmora text. The numeric values are fixed.
enum class TokenType : std::uint32_t {
    LeftParen = 0,
    RightParen = 1,
    LeftBrace = 2,
    RightBrace = 3,
    LeftBracket = 4,
    RightBracket = 5,
    Dot = 6,
    Minus = 7,
    Plus = 8,
    Colon = 9,
    Slash = 10,
    Star = 11,
    Comma = 12,
    Arrow = 13,
    Identifier = 14,
    String = 15,
    ImportPath = 16,
    MultilineString = 17,
    Number = 18,
    Is = 19,
    Becomes = 20,
    Fn = 21,
    Static = 22,
    True = 23,
    False = 24,
    Operator = 25,
    Const = 26,
    External = 27,
    Import = 28,
    As = 29,
    Trait = 30,
    With = 31,
    Delete = 32,
    EndOfInput = 33,
    OutOfTokens = 34,
    Unset = 35,
    None = 36,
};

// A line and column in source text, both counted from 1 (a column counts bytes).
struct SourcePosition {
    std::uint64_t line = 0;
    std::uint64_t column = 0;

    friend bool operator==(const SourcePosition&, const SourcePosition&) = default;
};

// One token: its kind, its text as written, and the position of its first byte. Syntax trees
// hold many tokens: the line and column take 32 bits each, which hold every position of a text
// the loader takes (files and texts of at most 1 GiB).
struct Token {
    TokenType kind = TokenType::Unset;
    std::string text;
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    // Factories for trees built without source text; all give line 0 and column 0.
    static Token fromBool(bool value);
    static Token none();
    static Token identifier(std::string text);
    // The caller supplies the double quotes, as the lexer would have kept them.
    static Token stringLiteral(std::string text);
    // The keyword token of that kind for is, becomes, fn, static, operator, const, as,
    // trait and with; any other kind gives a token of that kind with empty text.
    static Token keyword(TokenType kind);
};

// The position just after the last byte of a token. For a multi-line string the text is
// walked (a line feed moves to the next line, column 1); otherwise it is the token's
// column plus the byte length of its text, on the token's line.
SourcePosition tokenEnd(const Token& token);

// The keyword written for a keyword kind (19 to 32), or an empty view for any other kind.
std::string_view keywordText(TokenType kind);

} // namespace velmora
