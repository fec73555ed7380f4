#include "velmora/Lexer.h"

#include "LexedToken.h"

#include "velmora/ErrorCodes.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace velmora {

namespace {

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

bool isLetter(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isIdentifierByte(char byte)
{
    return isLetter(byte) || isDigit(byte) || byte == '_';
}

using KeywordTable = std::unordered_map<std::string_view, TokenType>;

KeywordTable makeKeywordTable()
{
    KeywordTable table;
    for (auto kind = static_cast<std::uint32_t>(TokenType::Is);
         kind <= static_cast<std::uint32_t>(TokenType::Delete); ++kind) {
        const auto type = static_cast<TokenType>(kind);
        table.emplace(keywordText(type), type);
    }
    return table;
}

// The working state of one tokenize call. Every read of a byte is checked against the
// length, so no input makes the lexer look past the end of its buffer.
class Lexer {
public:
    Lexer(const char* source, std::size_t length, std::string sourceId, ErrorReporter& reporter)
        : reporter_(reporter)
        , source_(source)
        , length_(length)
        , keywords_(makeKeywordTable())
        , sourceId_(std::move(sourceId))
    {}

    std::vector<LexedToken> run()
    {
        // A token takes a few bytes of text on average; reserving up front spares the
        // repeated regrowth of a long token list.
        tokens_.reserve(length_ / 4 + 1);
        while (!atEnd()) {
            start_ = current_;
            startLine_ = line_;
            startColumn_ = column_;
            scanToken();
        }
        tokens_.push_back(LexedToken{current_, current_, line_, column_, TokenType::EndOfInput});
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

    void advanceWhile(bool (*predicate)(char))
    {
        while (!atEnd() && predicate(source_[current_])) {
            advance();
        }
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
        tokens_.push_back(LexedToken{textBegin, textEnd, startLine_, startColumn_, kind});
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
            advanceUntilAnyOf("\n");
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
        advanceWhile(isIdentifierByte);
        const std::string_view text(source_ + start_, current_ - start_);
        const auto keyword = keywords_.find(text);
        addToken(keyword != keywords_.end() ? keyword->second : TokenType::Identifier);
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
            advanceUntilAnyOf("\n");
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
        advanceWhile(isDigit);
        if (nextIs('.')) {
            advance();
            if (!nextIsDigit()) {
                addToken(TokenType::Number);
                return;
            }
            advanceWhile(isDigit);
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
            advanceWhile(isDigit);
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
    KeywordTable keywords_;
    std::string sourceId_;
    std::vector<LexedToken> tokens_;
};

} // namespace

std::vector<LexedToken> lex(const char* source, std::size_t length, std::string sourceId,
                            ErrorReporter& reporter)
{
    return Lexer(source, length, std::move(sourceId), reporter).run();
}

std::vector<Token> tokenize(const char* source, std::size_t length, std::string sourceId,
                            ErrorReporter& reporter)
{
    const std::vector<LexedToken> lexed = lex(source, length, std::move(sourceId), reporter);
    std::vector<Token> tokens;
    tokens.reserve(lexed.size());
    for (const LexedToken& token : lexed) {
        tokens.push_back(token.toToken(source));
    }
    return tokens;
}

} // namespace velmora
