#pragma once

#include "velmora/Error.h"

#include <memory>
#include <string>

namespace velmora {

// 20008: a dependency cycle among a model's attributes.
class CycleFoundError final : public Error {
public:
    static constexpr std::uint64_t code = static_cast<std::uint64_t>(SemanticError::CycleFound);

    // Spans the token. nodes names the nodes on the cycle, joined with ", ".
    static std::shared_ptr<CycleFoundError> create(const Token& token, std::string sourceId,
                                                   std::string modelName, std::string nodes);

    std::string accept(ErrorVisitor& visitor) const override;

    std::string getModelName() const { return m_modelName; }
    std::string getNodes() const { return m_nodes; }

private:
    CycleFoundError(SourceRange range, std::string sourceId, std::string modelName,
                    std::string nodes);

    std::string m_modelName;
    std::string m_nodes;
};

} // namespace velmora
