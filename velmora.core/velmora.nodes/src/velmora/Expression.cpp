/*
 * Gives expressions their start and end tokens, either from a stored range or, until one is set,
 * from the node's own tokens. The range is allocated by the first setter call, after which both
 * ends are read from it.
 */
#include "velmora/Expression.h"

namespace velmora {

namespace {

Token copyOrNone(const Token* token)
{
    return token ? *token : Token{};
}

} // namespace

Token Expression::getStartToken() const
{
    return copyOrNone(startToken());
}

void Expression::setStartToken(Token token)
{
    range().start = std::move(token);
}

Token Expression::getEndToken() const
{
    return copyOrNone(endToken());
}

void Expression::setEndToken(Token token)
{
    range().end = std::move(token);
}

const Token* Expression::startToken() const
{
    return m_range ? &m_range->start : ownStartToken();
}

const Token* Expression::endToken() const
{
    return m_range ? &m_range->end : ownEndToken();
}

Expression::Range& Expression::range()
{
    if (!m_range) {
        // Both ends are seeded, since the getters stop asking the node once a range exists.
        // Setting just the start would otherwise lose the end.
        m_range =
            std::make_unique<Range>(Range{copyOrNone(ownStartToken()), copyOrNone(ownEndToken())});
    }
    return *m_range;
}

// Keeps the order. Null entries are not allowed.
std::vector<ExprPtr> Expression::cloneAll(const std::vector<ExprPtr>& expressions)
{
    std::vector<ExprPtr> clones;
    clones.reserve(expressions.size());
    for (const auto& expression : expressions) {
        clones.push_back(expression->clone());
    }
    return clones;
}

} // namespace velmora
