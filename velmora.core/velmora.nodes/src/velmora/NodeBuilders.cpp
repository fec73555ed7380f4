/*
 * Builds tokens and small syntax trees from plain strings and numbers. Dotted paths become
 * identifier tokens, numbers and strings become literal tokens, and the assignment and model
 * helpers pass these to the create functions with the unused parts left empty. The overloads that
 * take text convert it and forward to those that take tokens. Values that cannot be written as a
 * literal are refused with std::invalid_argument.
 */
#include "velmora/NodeBuilders.h"

#include "velmora/Constant.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace velmora {

std::vector<Token> pathTokens(std::string_view path)
{
    return pathTokens({}, path);
}

std::vector<Token> pathTokens(const std::vector<Token>& prefix, std::string_view path)
{
    std::vector<Token> tokens;
    // Sized once: a built tree keeps its tokens, and a vector grown step by step would leave
    // its freed smaller copies among them.
    tokens.reserve(prefix.size() + 1 +
                   static_cast<std::size_t>(std::count(path.begin(), path.end(), '.')));
    tokens.insert(tokens.end(), prefix.begin(), prefix.end());
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        // Without a further dot, npos - start is still a huge count, which substr cuts to the rest
        // of the path. So a.b.c gives three tokens, and an empty path gives one token with empty
        // text.
        tokens.push_back(Token::identifier(std::string(path.substr(start, dot - start))));
        if (dot == std::string_view::npos) {
            return tokens;
        }
        start = dot + 1;
    }
}

std::string fixedNumberText(double x, std::uint32_t precision)
{
    if (!std::isfinite(x)) {
        throw std::invalid_argument(fmt::format("{} has no number text", x));
    }
    // Digit for digit the formatter's text (the exact value rounded to `precision` digits, a
    // tie to even), written without it where the text fits a small buffer, as nearly all do.
    char small[64];
    // A precision of 64 or more could never fit, and the check also keeps the cast to int in
    // range.
    if (precision < sizeof small) {
        const auto written = std::to_chars(small, small + sizeof small, x, std::chars_format::fixed,
                                           static_cast<int>(precision));
        // A large value such as 1e70 needs more than 64 characters; to_chars then reports an error
        // and the formatter below writes the text.
        if (written.ec == std::errc{}) {
            return std::string(small, written.ptr);
        }
    }
    return fmt::format("{:.{}f}", x, precision);
}

Token numberToken(double x, std::uint32_t precision)
{
    return Token{TokenType::Number, fixedNumberText(x, precision), 0, 0};
}

bool fitsStringLiteral(std::string_view text)
{
    return text.find_first_of("\"\r\n") == std::string_view::npos;
}

Token stringLiteralToken(std::string_view text, bool atSign)
{
    // The text goes between the quotes unescaped, so one that would end the literal early has to
    // be refused. The text abc with atSign gives @"abc".
    if (!fitsStringLiteral(text)) {
        throw std::invalid_argument(fmt::format(
            "{} holds a double quote or a line break, which a model string cannot", text));
    }
    return Token::stringLiteral(fmt::format("{}\"{}\"", atSign ? "@" : "", text));
}

VarAssignPtr valueAssignment(std::vector<Token> target, ExprPtr value)
{
    return VarAssignment::create(std::move(target), Token::none(), {}, {}, {}, std::move(value));
}

VarAssignPtr valueAssignment(std::vector<Token> target, Token value)
{
    return valueAssignment(std::move(target), Constant::create(std::move(value)));
}

VarAssignPtr valueAssignment(std::string_view path, Token value)
{
    return valueAssignment(pathTokens(path), std::move(value));
}

// Declares a member by type alone; the null value means that nothing is assigned.
VarAssignPtr typedMember(Token name, std::vector<Token> type)
{
    return VarAssignment::create({std::move(name)}, Token::keyword(TokenType::Is), std::move(type),
                                 {}, {}, nullptr);
}

VarAssignPtr typedMember(const std::string& name, std::vector<Token> type)
{
    return typedMember(Token::identifier(name), std::move(type));
}

ModelDeclPtr modelDeclaration(Token name, std::vector<Token> extends)
{
    return ModelDeclaration::create(Token::none(), std::move(name), Token::none(),
                                    std::move(extends), {}, {}, {}, {});
}

ModelDeclPtr modelDeclaration(const std::string& name, std::vector<Token> extends)
{
    return modelDeclaration(Token::identifier(name), std::move(extends));
}

} // namespace velmora
