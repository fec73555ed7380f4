#include "velmora/Lexer.h"

#include "LexedToken.h"

#include "velmora/ErrorCodes.h"

#include <array>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmora {

namespace {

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

// A token of the list being built, from the byte range of its text and its position: a
// LexedToken keeps the range, a Token copies the text.
template <typename T>
T makeToken(const char* source, std::size_t textBegin, std::size_t textEnd, std::uint64_t line,
            std::uint64_t column, TokenType kind)
{
    if constexpr (std::is_same_v<T, LexedToken>) {
        return LexedToken{textBegin, textEnd, line, column, kind};
    } else {
        return Token{kind, std::string(source + textBegin, textEnd - textBegin), line, column};
    }
}

// The working state of one tokenize call, writing tokens of type T. Every read of a byte is
// checked against the length, so no input makes the lexer look past the end of its buffer.
template <typename T>
class Lexer {
public:
    Lexer(const char* source, std::size_t length, std::string sourceId, ErrorReporter& reporter)
        : reporter_(reporter)
        , source_(source)
        , length_(length)
        , keywords_(keywordTable())
        , sourceId_(std::move(sourceId))
    {}

    std::vector<T> run()
    {
        // A token takes a few bytes of text on average; reserving up front spares the
        // repeated regrowth of a long token list.
        tokens_.reserve(length_ / 4 + 1);
        while (!atEnd()) {
            // Blanks, the commonest bytes between tokens, are passed over without dispatch.
            advanceWithinLine(isBlank);
            if (atEnd()) {
                break;
            }
            start_ = current_;
            startLine_ = line_;
            startColumn_ = column_;
            scanToken();
        }
        tokens_.push_back(
            makeToken<T>(source_, current_, current_, line_, column_, TokenType::EndOfInput));
        return std::move(tokens_);
    }

private:
    bool atEnd() const { return current_ >= length_; }

    // Whether the byte `offset` places after the current one exists and equals `byte`.
    bool nextIs(char byte, std::size_t offset = 0) const
    {
        return current_ + offset < length_ && source_[current_ + offset] == byte;
    }

    bool nextIsDigit(std::size_t offset = 0) const
    {
        return current_ + offset < length_ && isDigit(source_[current_ + offset]);
    }

    // Moves over one byte; a newline moves to the next line.
    char advance()
    {
        const char byte = source_[current_++];
        if (byte == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        return byte;
    }

    // Moves over the bytes that satisfy the predicate, which holds for no newline.
    void advanceWithinLine(bool (*predicate)(char))
    {
        const std::size_t begin = current_;
        while (current_ < length_ && predicate(source_[current_])) {
            ++current_;
        }
        column_ += current_ - begin;
    }

    // Moves up to the next newline or the end.
    void advanceToLineEnd()
    {
        const void* newline = std::memchr(source_ + current_, '\n', length_ - current_);
        const std::size_t end =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - source_)
                    : length_;
        column_ += end - current_;
        current_ = end;
    }

    void advanceUntilAnyOf(std::string_view stops)
    {
        while (!atEnd() && stops.find(source_[current_]) == std::string_view::npos) {
            advance();
        }
    }

    void report(SyntaxError code, std::uint64_t line, std::uint64_t column)
    {
        reporter_.reportError(Error::create(code, line, column, sourceId_));
    }

    void reportHere(SyntaxError code) { report(code, line_, column_); }

    // Appends the bytes from the token start to the current index, less `droppedBytes` at the
    // end, placed at the token's first byte.
    void addToken(TokenType kind, std::size_t droppedBytes = 0)
    {
        addTokenWithText(kind, start_, current_ - droppedBytes);
    }

    // Appends the bytes from textBegin to textEnd, placed at the token's first byte.
    void addTokenWithText(TokenType kind, std::size_t textBegin, std::size_t textEnd)
    {
        tokens_.push_back(
            makeToken<T>(source_, textBegin, textEnd, startLine_, startColumn_, kind));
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
                report(SyntaxError::UnexpectedCharacter, startLine_, startColumn_);
            }
            break;
        }
    }

    void scanIdentifier()
    {
        advanceWithinLine(isIdentifierByte);
        addToken(keywords_.kindOf(std::string_view(source_ + start_, current_ - start_)));
    }

    void scanBackquotedIdentifier()
    {
        advanceUntilAnyOf("`\n");
        if (atEnd() || nextIs('\n')) {
            reportHere(SyntaxError::StringNotTerminated);
            return;
        }
        advance();
        if (current_ - start_ == 2) {
            report(SyntaxError::EmptyIdentifierString, startLine_, startColumn_);
        }
        addTokenWithText(TokenType::Identifier, start_ + 1, current_ - 1);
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
            const std::size_t exponentStart = current_;
            advance();
            if (nextIs('-')) {
                advance();
            }
            if (!nextIsDigit()) {
                reportHere(SyntaxError::InvalidExpression);
                addToken(TokenType::Number, current_ - exponentStart);
                advanceUntilAnyOf(" \t\n");
                return;
            }
            advanceWithinLine(isDigit);
        }
        addToken(TokenType::Number);
    }

    ErrorReporter& reporter_;
    const char* source_;
    std::size_t length_;
    std::size_t start_ = 0;
    std::uint64_t startLine_ = 1;
    std::uint64_t startColumn_ = 1;
    std::size_t current_ = 0;
    std::uint64_t line_ = 1;
    std::uint64_t column_ = 1;
    const KeywordTable& keywords_;
    std::string sourceId_;
    std::vector<T> tokens_;
};

} // namespace

std::vector<LexedToken> lex(const char* source, std::size_t length, std::string sourceId,
                            ErrorReporter& reporter)
{
    return Lexer<LexedToken>(source, length, std::move(sourceId), reporter).run();
}

std::vector<Token> tokenize(const char* source, std::size_t length, std::string sourceId,
                            ErrorReporter& reporter)
{
    return Lexer<Token>(source, length, std::move(sourceId), reporter).run();
}

} // namespace velmora
