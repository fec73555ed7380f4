#include "velmora/Expression.h"

namespace velmora {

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
