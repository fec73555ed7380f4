#include "velmora/Expression.h"

namespace velmora {

Token Expression::getStartToken() const
{
    return m_range ? m_range->start : ownTokenOrNone();
}

void Expression::setStartToken(Token token)
{
    range().start = std::move(token);
}

Token Expression::getEndToken() const
{
    return m_range ? m_range->end : ownTokenOrNone();
}

void Expression::setEndToken(Token token)
{
    range().end = std::move(token);
}

Token Expression::ownTokenOrNone() const
{
    const Token* own = ownToken();
    return own ? *own : Token{};
}

Expression::Range& Expression::range()
{
    if (!m_range) {
        m_range = std::make_unique<Range>(Range{ownTokenOrNone(), ownTokenOrNone()});
    }
    return *m_range;
}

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
