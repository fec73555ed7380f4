/*
 * Builds the error for a dependency cycle, its code fixed to CycleFound, and routes it to the
 * visitor operation that can read its model name and node list.
 */
#include "velmora/CycleFoundError.h"

#include "velmora/ErrorVisitor.h"

#include <utility>

namespace velmora {

CycleFoundError::CycleFoundError(SourceRange range, std::string sourceId, std::string modelName,
                                 std::string nodes)
    : Error(SemanticError::CycleFound, range, std::move(sourceId))
    , m_modelName(std::move(modelName))
    , m_nodes(std::move(nodes))
{}

std::shared_ptr<CycleFoundError> CycleFoundError::create(const Token& token, std::string sourceId,
                                                         std::string modelName, std::string nodes)
{
    // The constructor is private, which std::make_shared cannot call, so the object is made with
    // new inside the class.
    return std::shared_ptr<CycleFoundError>(new CycleFoundError(
        SourceRange::ofToken(token), std::move(sourceId), std::move(modelName), std::move(nodes)));
}

std::string CycleFoundError::accept(ErrorVisitor& visitor) const
{
    return visitor.visitCycleFoundError(*this);
}

} // namespace velmora
