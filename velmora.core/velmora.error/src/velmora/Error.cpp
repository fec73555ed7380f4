/*
 * Works out the source range of an error from a point, a token or a token path and stores it with
 * the code and source id. The creators here make plain errors, whose accept leads to visitError; a
 * subclass overrides accept to reach an operation of its own.
 */
#include "velmora/Error.h"

#include "velmora/ErrorVisitor.h"

#include <utility>

namespace velmora {

SourceRange SourceRange::at(std::uint64_t line, std::uint64_t column)
{
    return {{line, column}, {line, column}};
}

SourceRange SourceRange::ofToken(const Token& token)
{
    return {{token.line, token.column}, tokenEnd(token)};
}

SourceRange SourceRange::ofTokenPath(std::span<const Token> tokens)
{
    // front() and back() are undefined on an empty span, so this case must be answered first.
    if (tokens.empty()) {
        return at(1, 1);
    }
    // Only the outer tokens count: `ab` at 3:5 and `cd` at 3:8 give 3:5 to 3:10.
    return {{tokens.front().line, tokens.front().column}, tokenEnd(tokens.back())};
}

Error::Error(ErrorCode code, SourceRange range, std::string sourceId)
    : m_code(code.value())
    , m_range(range)
    , m_sourceId(std::move(sourceId))
{}

std::shared_ptr<Error> Error::create(ErrorCode code, std::uint64_t line, std::uint64_t column,
                                     std::string sourceId)
{
    return std::shared_ptr<Error>(
        new Error(code, SourceRange::at(line, column), std::move(sourceId)));
}

std::shared_ptr<Error> Error::createRange(ErrorCode code, std::uint64_t fromLine,
                                          std::uint64_t fromColumn, std::uint64_t toLine,
                                          std::uint64_t toColumn, std::string sourceId)
{
    return std::shared_ptr<Error>(
        new Error(code, {{fromLine, fromColumn}, {toLine, toColumn}}, std::move(sourceId)));
}

std::shared_ptr<Error> Error::fromToken(ErrorCode code, const Token& token, std::string sourceId)
{
    return std::shared_ptr<Error>(
        new Error(code, SourceRange::ofToken(token), std::move(sourceId)));
}

std::string Error::accept(ErrorVisitor& visitor) const
{
    return visitor.visitError(*this);
}

} // namespace velmora
