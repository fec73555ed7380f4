#pragma once

#include "velmora/DefaultWalkVisitor.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace velmora {

class ErrorReporter;

// Within one model, methods and typed declarations (by full name) share one namespace: the
// first of a name survives, every later one is reported (20006) and invalidated, and the
// model's invalid members are dropped.
class InvalidateLocalDuplicateSymbolsVisitor : public DefaultWalkVisitor {
public:
    explicit InvalidateLocalDuplicateSymbolsVisitor(std::shared_ptr<ErrorReporter> errorReporter);

    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

private:
    std::shared_ptr<ErrorReporter> m_errorReporter;
    std::unordered_set<std::string> m_seen;
};

} // namespace velmora
