#pragma once

#include "velmora/DefaultWalkVisitor.h"

#include <memory>

namespace velmora {

class ErrorReporter;

// A method may not redefine a symbol of a base model (except the initialisation hook
// "on_init"), and a declaration with "is" may not declare an inherited name again (that
// takes "becomes"). Offenders are reported (20006) and invalidated.
class InvalidateGlobalDuplicateSymbolsVisitor : public DefaultWalkVisitor {
public:
    explicit InvalidateGlobalDuplicateSymbolsVisitor(std::shared_ptr<ErrorReporter> errorReporter);

    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitTraitImpl(const TraitImplPtr& trait) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

private:
    std::shared_ptr<ErrorReporter> m_errorReporter;
};

} // namespace velmora
