/*
 * Folds name segments into nested member accesses: a, b, c become c on (b on constant a), and no
 * segments give null.
 */
#include "velmora/SegmentsToExpression.h"

#include "velmora/Constant.h"
#include "velmora/MemberAccess.h"

namespace velmora {

ExprPtr segmentsToExpression(const std::vector<Token>& segments)
{
    if (segments.empty()) {
        return nullptr;
    }
    ExprPtr expression = Constant::create(segments.front());
    for (std::size_t i = 1; i < segments.size(); ++i) {
        expression = MemberAccess::create(expression, segments[i]);
    }
    return expression;
}

} // namespace velmora
