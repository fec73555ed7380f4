#pragma once

// Small expression trees built in code, without a parser.

#include "velmora/Constant.h"
#include "velmora/MemberAccess.h"
#include "velmora/Token.h"
#include "velmora/Unary.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

// The text of each token.
inline std::vector<std::string> texts(std::span<const Token> tokens)
{
    std::vector<std::string> result;
    for (const auto& token : tokens) {
        result.push_back(token.text);
    }
    return result;
}

inline Token tokenAt(TokenType kind, std::string text, std::uint32_t line = 1,
                     std::uint32_t column = 1)
{
    return Token{kind, std::move(text), line, column};
}

inline ConstantPtr identifierConstant(const std::string& name)
{
    return Constant::create(Token::identifier(name));
}

inline ConstantPtr numberConstant(const std::string& text)
{
    return Constant::create(tokenAt(TokenType::Number, text));
}

inline ConstantPtr stringConstant(const std::string& textWithQuotes)
{
    return Constant::create(Token::stringLiteral(textWithQuotes));
}

inline UnaryPtr negated(ExprPtr operand)
{
    return Unary::create(tokenAt(TokenType::Minus, "-"), std::move(operand));
}

// An identifier chain such as a.b.c: a constant at the root, member accesses above it.
inline ExprPtr identifierChain(const std::vector<std::string>& names)
{
    ExprPtr chain = identifierConstant(names.front());
    for (std::size_t i = 1; i < names.size(); ++i) {
        chain = MemberAccess::create(chain, Token::identifier(names[i]));
    }
    return chain;
}

} // namespace velmora::test
