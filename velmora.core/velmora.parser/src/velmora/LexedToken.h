#pragma once

#include "velmora/ErrorReporter.h"
#include "velmora/Token.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// A token as the lexer finds it: its text stays in the source as a byte range. Owning no
// memory, a whole list of them is written without building strings and freed without
// walking it again; the parser makes a Token only of what it keeps.
struct LexedToken {
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    TokenType kind = TokenType::Unset;

    Token toToken(const char* source) const
    {
        return Token{kind, std::string(source + textBegin, textEnd - textBegin), line, column};
    }
};

namespace lexing {
template <typename T>
class Lexer;
} // namespace lexing

// What `tokenize` finds, as byte ranges of `source`, lexed as they are asked for. Only a short
// stretch of tokens is held at a time, from the one before the cursor to the furthest one looked
// at, so a long text never has all its tokens in memory at once. Lexical faults are reported as
// the tokens around them are lexed.
class LexedTokens {
public:
    LexedTokens(const char* source, std::size_t length, std::string sourceId,
                ErrorReporter& reporter);
    ~LexedTokens();
    LexedTokens(const LexedTokens&) = delete;
    LexedTokens& operator=(const LexedTokens&) = delete;

    // The token `ahead` places after the cursor, or null past the EndOfInput token. Valid until
    // the next call of a member.
    const LexedToken* peek(std::size_t ahead = 0)
    {
        const std::size_t index = m_head + ahead;
        return index < m_held.size() ? &m_held[index] : lexUpTo(index);
    }
    // The token before the cursor, or null at the first token.
    const LexedToken* previous() const { return m_head > 0 ? &m_held[m_head - 1] : nullptr; }
    // Moves the cursor past the current token, which must exist (peek() is not null).
    void advance() { ++m_head; }

private:
    // Drops passed tokens and lexes on until the token at `index` of the held ones exists and
    // the room is full, or the text ends.
    const LexedToken* lexUpTo(std::size_t index);

    // Room for the tokens held: a batch large enough to lex in one run, small enough to stay in
    // cache. A look further ahead grows it.
    static constexpr std::size_t heldTokens = 1024;

    std::vector<LexedToken> m_held;
    std::size_t m_head = 0;
    std::unique_ptr<lexing::Lexer<LexedToken>> m_lexer;
};

} // namespace velmora
