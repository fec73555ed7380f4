#pragma once

#include "velmora/ErrorReporter.h"
#include "velmora/Token.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// A token as the lexer finds it: its text stays in the source as a byte range. Owning no
// memory, a whole list of them is written without building strings and freed without
// walking it again; the parser makes a Token only of what it keeps.
struct LexedToken {
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    TokenType kind = TokenType::Unset;

    Token toToken(const char* source) const
    {
        return Token{kind, std::string(source + textBegin, textEnd - textBegin), line, column};
    }
};

// What `tokenize` finds, as byte ranges of `source`.
std::vector<LexedToken> lex(const char* source, std::size_t length, std::string sourceId,
                            ErrorReporter& reporter);

} // namespace velmora
