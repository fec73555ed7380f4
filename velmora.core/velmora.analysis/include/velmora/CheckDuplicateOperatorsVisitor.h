#pragma once

#include "velmora/DefaultWalkVisitor.h"
#include "velmora/ErrorCodes.h"
#include "velmora/Token.h"

namespace velmora {

namespace Analysis {
class AnalysisContext;
}

// Second type-binding pass, after the trait passes: reports operator overloads that are
// defined twice (both of a pair are reported and invalidated) and drops model members
// invalidated since the first pass.
class CheckDuplicateOperatorsVisitor : public DefaultWalkVisitor {
public:
    explicit CheckDuplicateOperatorsVisitor(Analysis::AnalysisContext& context);

    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitOperatorOverload(const OpOverloadPtr& overload) override;

    // Reports a plain error at the token with the current document's source id.
    void reportError(ErrorCode code, const Token& token);

private:
    Analysis::AnalysisContext* m_context;
    DocPtr m_document;
};

} // namespace velmora
