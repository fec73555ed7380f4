#include "velmora/Lexer.h"

#include "LexedToken.h"

#include "velmora/ErrorCodes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmora {

// The lexer's own names; named (not anonymous) so that LexedTokens can hold a lexer.
namespace lexing {

constexpr bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

constexpr bool isLetter(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

constexpr std::array<bool, 256> identifierBytes = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        table[static_cast<std::size_t>(byte)] = isLetter(c) || isDigit(c) || c == '_';
    }
    return table;
}();

bool isIdentifierByte(char byte)
{
    return identifierBytes[static_cast<unsigned char>(byte)];
}

bool isBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r';
}

// The keywords by their first letter; no two keywords share a first letter with a third.
class KeywordTable {
public:
    KeywordTable()
    {
        for (auto kind = static_cast<std::uint32_t>(TokenType::Is);
             kind <= static_cast<std::uint32_t>(TokenType::Delete); ++kind) {
            const auto type = static_cast<TokenType>(kind);
            const std::string_view text = keywordText(type);
            auto& slots = m_byFirstLetter[static_cast<std::size_t>(text.front() - 'a')];
            (slots[0].text.empty() ? slots[0] : slots[1]) = Entry{text, type};
        }
    }

    // The keyword's kind, or Identifier for any other name.
    TokenType kindOf(std::string_view name) const
    {
        if (name.front() < 'a' || name.front() > 'z') {
            return TokenType::Identifier;
        }
        for (const Entry& entry : m_byFirstLetter[static_cast<std::size_t>(name.front() - 'a')]) {
            if (entry.text == name) {
                return entry.kind;
            }
        }
        return TokenType::Identifier;
    }

private:
    struct Entry {
        std::string_view text;
        TokenType kind = TokenType::Identifier;
    };

    std::array<std::array<Entry, 2>, 26> m_byFirstLetter{};
};

const KeywordTable& keywordTable()
{
    static const KeywordTable table;
    return table;
}

// Appends the token of the byte range of its text and its position: a LexedToken keeps the
// range, a Token copies the text. A Token is made in its place in the list and its text
// copied in there once, rather than built apart and moved in (a second copy of the text).
// A token's position past the 32 bits a token holds (a text of more than 4 GiB) reads as the
// last one they hold.
template <typename T>
void appendToken(std::vector<T>& tokens, const char* source, std::size_t textBegin,
                 std::size_t textEnd, std::uint64_t line, std::uint64_t column, TokenType kind)
{
    constexpr std::uint64_t last = std::numeric_limits<std::uint32_t>::max();
    const auto heldLine = static_cast<std::uint32_t>(std::min(line, last));
    const auto heldColumn = static_cast<std::uint32_t>(std::min(column, last));
    if constexpr (std::is_same_v<T, LexedToken>) {
        tokens.push_back(LexedToken{textBegin, textEnd, heldLine, heldColumn, kind});
    } else {
        Token& token = tokens.emplace_back();
        token.kind = kind;
        token.text.assign(source + textBegin, textEnd - textBegin);
        token.line = heldLine;
        token.column = heldColumn;
    }
}

// The working state of lexing one text, appending tokens of type T to `tokens`. Every read of a
// byte is checked against the length, so no input makes the lexer look past the end of its
// buffer.
template <typename T>
class Lexer {
public:
    Lexer(std::vector<T>& tokens, const char* source, std::size_t length, std::string sourceId,
          ErrorReporter& reporter)
        : m_reporter(reporter)
        , m_source(source)
        , m_length(length)
        , m_keywords(keywordTable())
        , m_sourceId(std::move(sourceId))
        , m_tokens(tokens)
    {}

    // Scans the next token, if any (blanks, comments and faulty bytes append none), or appends
    // the EndOfInput token at the end of the text; false once that is appended.
    bool step()
    {
        if (m_finished) {
            return false;
        }
        // Blanks, the commonest bytes between tokens, are passed over without dispatch.
        advanceWithinLine(isBlank);
        if (atEnd()) {
            appendToken(m_tokens, m_source, m_current, m_current, m_line, m_column,
                        TokenType::EndOfInput);
            m_finished = true;
            return true;
        }
        m_start = m_current;
        m_startLine = m_line;
        m_startColumn = m_column;
        scanToken();
        return true;
    }

private:
    bool atEnd() const { return m_current >= m_length; }

    // Whether the byte `offset` places after the current one exists and equals `byte`.
    bool nextIs(char byte, std::size_t offset = 0) const
    {
        return m_current + offset < m_length && m_source[m_current + offset] == byte;
    }

    bool nextIsDigit(std::size_t offset = 0) const
    {
        return m_current + offset < m_length && isDigit(m_source[m_current + offset]);
    }

    // Moves over one byte; a newline moves to the next line.
    char advance()
    {
        const char byte = m_source[m_current++];
        if (byte == '\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
        return byte;
    }

    // Moves over the bytes that satisfy the predicate, which holds for no newline.
    void advanceWithinLine(bool (*predicate)(char))
    {
        const std::size_t begin = m_current;
        while (m_current < m_length && predicate(m_source[m_current])) {
            ++m_current;
        }
        m_column += m_current - begin;
    }

    // Moves up to the next newline or the end.
    void advanceToLineEnd()
    {
        const void* newline = std::memchr(m_source + m_current, '\n', m_length - m_current);
        const std::size_t end =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - m_source)
                    : m_length;
        m_column += end - m_current;
        m_current = end;
    }

    void advanceUntilAnyOf(std::string_view stops)
    {
        while (!atEnd() && stops.find(m_source[m_current]) == std::string_view::npos) {
            advance();
        }
    }

    void report(SyntaxError code, std::uint64_t line, std::uint64_t column)
    {
        m_reporter.reportError(Error::create(code, line, column, m_sourceId));
    }

    void reportHere(SyntaxError code) { report(code, m_line, m_column); }

    // Appends the bytes from the token start to the current index, less `droppedBytes` at the
    // end, placed at the token's first byte.
    void addToken(TokenType kind, std::size_t droppedBytes = 0)
    {
        addTokenWithText(kind, m_start, m_current - droppedBytes);
    }

    // Appends the bytes from textBegin to textEnd, placed at the token's first byte.
    void addTokenWithText(TokenType kind, std::size_t textBegin, std::size_t textEnd)
    {
        appendToken(m_tokens, m_source, textBegin, textEnd, m_startLine, m_startColumn, kind);
    }

    void scanToken()
    {
        const char byte = advance();
        switch (byte) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            break;
        case '"':
            if (nextIs('"') && nextIs('"', 1)) {
                advance();
                advance();
                scanMultilineString();
            } else {
                scanString(TokenType::String);
            }
            break;
        case '#':
            advanceToLineEnd();
            break;
        case '(':
            addToken(TokenType::LeftParen);
            break;
        case ')':
            addToken(TokenType::RightParen);
            break;
        case '{':
            addToken(TokenType::LeftBrace);
            break;
        case '}':
            addToken(TokenType::RightBrace);
            break;
        case '[':
            addToken(TokenType::LeftBracket);
            break;
        case ']':
            addToken(TokenType::RightBracket);
            break;
        case '*':
            addToken(TokenType::Star);
            break;
        case '+':
            addToken(TokenType::Plus);
            break;
        case ',':
            addToken(TokenType::Comma);
            break;
        case '/':
            addToken(TokenType::Slash);
            break;
        case ':':
            addToken(TokenType::Colon);
            break;
        case '-':
            if (nextIs('>')) {
                advance();
                addToken(TokenType::Arrow);
            } else {
                addToken(TokenType::Minus);
            }
            break;
        case '.':
            if (nextIsDigit()) {
                scanNumber();
            } else {
                addToken(TokenType::Dot);
            }
            break;
        case '@':
            scanImportPath();
            break;
        case '`':
            scanBackquotedIdentifier();
            break;
        default:
            if (isDigit(byte)) {
                scanNumber();
            } else if (isLetter(byte) || byte == '_') {
                scanIdentifier();
            } else {
                report(SyntaxError::UnexpectedCharacter, m_startLine, m_startColumn);
            }
            break;
        }
    }

    void scanIdentifier()
    {
        advanceWithinLine(isIdentifierByte);
        addToken(m_keywords.kindOf(std::string_view(m_source + m_start, m_current - m_start)));
    }

    void scanBackquotedIdentifier()
    {
        advanceUntilAnyOf("`\n");
        if (atEnd() || nextIs('\n')) {
            reportHere(SyntaxError::StringNotTerminated);
            return;
        }
        advance();
        if (m_current - m_start == 2) {
            report(SyntaxError::EmptyIdentifierString, m_startLine, m_startColumn);
        }
        addTokenWithText(TokenType::Identifier, m_start + 1, m_current - 1);
    }

    // The rest of a one-line string whose opening quote is read; the token text runs from
    // the token start to the closing quote.
    void scanString(TokenType kind)
    {
        advanceUntilAnyOf("\"\n");
        if (atEnd() || nextIs('\n')) {
            reportHere(SyntaxError::StringNotTerminated);
            return;
        }
        advance();
        addToken(kind);
    }

    void scanImportPath()
    {
        if (atEnd()) {
            reportHere(SyntaxError::UnexpectedEndOfFile);
            return;
        }
        if (!nextIs('"')) {
            reportHere(SyntaxError::UnexpectedCharacter);
            advanceToLineEnd();
            return;
        }
        advance();
        scanString(TokenType::ImportPath);
    }

    void scanMultilineString()
    {
        while (!atEnd() && !(nextIs('"') && nextIs('"', 1) && nextIs('"', 2))) {
            advance();
        }
        if (atEnd()) {
            reportHere(SyntaxError::StringNotTerminated);
            return;
        }
        advance();
        advance();
        advance();
        addToken(TokenType::MultilineString);
    }

    void scanNumber()
    {
        advanceWithinLine(isDigit);
        if (nextIs('.')) {
            advance();
            if (!nextIsDigit()) {
                addToken(TokenType::Number);
                return;
            }
            advanceWithinLine(isDigit);
        }
        if (nextIs('e') || nextIs('E')) {
            const std::size_t exponentStart = m_current;
            advance();
            if (nextIs('-')) {
                advance();
            }
            if (!nextIsDigit()) {
                reportHere(SyntaxError::InvalidExpression);
                addToken(TokenType::Number, m_current - exponentStart);
                advanceUntilAnyOf(" \t\n");
                return;
            }
            advanceWithinLine(isDigit);
        }
        addToken(TokenType::Number);
    }

    ErrorReporter& m_reporter;
    const char* m_source;
    std::size_t m_length;
    std::size_t m_start = 0;
    std::uint64_t m_startLine = 1;
    std::uint64_t m_startColumn = 1;
    std::size_t m_current = 0;
    std::uint64_t m_line = 1;
    std::uint64_t m_column = 1;
    const KeywordTable& m_keywords;
    std::string m_sourceId;
    std::vector<T>& m_tokens;
    bool m_finished = false;
};

} // namespace lexing

LexedTokens::LexedTokens(const char* source, std::size_t length, std::string sourceId,
                         ErrorReporter& reporter)
    : m_lexer(std::make_unique<lexing::Lexer<LexedToken>>(m_held, source, length,
                                                          std::move(sourceId), reporter))
{
    m_held.reserve(heldTokens);
}

LexedTokens::~LexedTokens() = default;

const LexedToken* LexedTokens::lexUpTo(std::size_t index)
{
    // Passed tokens but the one before the cursor make room; the parser looks only a few tokens
    // ahead, so few are left to move.
    if (m_head > 1) {
        const std::size_t dropped = m_head - 1;
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(dropped));
        m_head -= dropped;
        index -= dropped;
    }
    // Lexed in batches that fill the room: the lexer runs on in one loop, not once per token.
    while (index >= m_held.size() || m_held.size() < m_held.capacity()) {
        if (!m_lexer->step()) {
            break;
        }
    }
    return index < m_held.size() ? &m_held[index] : nullptr;
}

std::vector<Token> tokenize(const char* source, std::size_t length, std::string sourceId,
                            ErrorReporter& reporter)
{
    std::vector<Token> tokens;
    // A token takes a few bytes of text on average (short names and operators between blanks:
    // down to three and a half); reserving up front spares the regrowth, and the move of every
    // token made so far, of a long token list.
    tokens.reserve(length / 3 + 1);
    lexing::Lexer<Token> lexer(tokens, source, length, std::move(sourceId), reporter);
    while (lexer.step()) {
    }
    return tokens;
}

} // namespace velmora
