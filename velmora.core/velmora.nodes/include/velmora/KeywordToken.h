#pragma once

#include "velmora/Token.h"

#include <cstdint>
#include <string>

namespace velmora {

// A keyword token (is, becomes, const, trait, external, ...) or the None token, kept by a node
// without its text: the kind says what was written, so only the kind and the position are kept,
// in less than half the room of a Token. Nodes of every model hold such tokens, most of them the
// None token.
class KeywordToken {
public:
    KeywordToken() = default;
    explicit KeywordToken(const Token& token)
        : m_kind(token.kind)
        , m_line(token.line)
        , m_column(token.column)
    {}

    TokenType kind() const { return m_kind; }
    // The token as written: the kind's keyword text (empty for the None token) at its position.
    Token toToken() const
    {
        return Token{m_kind, std::string(keywordText(m_kind)), m_line, m_column};
    }

private:
    TokenType m_kind = TokenType::None;
    std::uint32_t m_line = 0;
    std::uint32_t m_column = 0;
};

} // namespace velmora
