#pragma once

#include "velmora/DefaultWalkVisitor.h"
#include "velmora/ErrorCodes.h"
#include "velmora/Token.h"

#include <span>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace Analysis {
class AnalysisContext;
}

// First type-binding pass: binds every type written as a path (base models, trait models,
// declaration types, parameter and return types), registers typed declarations and methods
// in their model's symbol map, checks parameter lists and operator arities, and drops the
// members it invalidated.
//
// A model whose base chain would lead back to itself is reported as a circular dependency
// and keeps no base model, so that the bound base links never form a cycle.
class BindDeclaredTypesVisitor : public DefaultWalkVisitor {
public:
    explicit BindDeclaredTypesVisitor(Analysis::AnalysisContext& context);

    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitTraitImpl(const TraitImplPtr& trait) override;
    void visitParameter(const ParamPtr& parameter) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;
    void visitOperatorOverload(const OpOverloadPtr& overload) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

    // Reports at the token with the current document's source id; 20006 carries the
    // token's text as the symbol.
    void reportError(ErrorCode code, const Token& token);

private:
    void bindBaseModel(const ModelDeclPtr& model);
    // Whether the bound base links lead from `base` to `model`. The links never form a cycle
    // themselves, so the walk ends. Every model it passes keeps a shortcut to the end it
    // reached: binding a long chain in order walks each link about once, not once per model.
    bool baseChainLeadsTo(const ModelDeclaration* base, const ModelDeclaration* model);
    // Visits the parameters and invalidates each one named like an earlier one.
    void visitParameters(const std::vector<ParamPtr>& parameters);
    // Resolves a return type path; reports 20001 and returns empty when nothing is found.
    TypePtr resolveReturnType(std::span<const Token> typePath);
    void reportTypeNotFound(std::span<const Token> typePath, std::string sourceId);
    std::string currentSourceId() const;

    Analysis::AnalysisContext* m_context;
    DocPtr m_document;
    ModelDeclPtr m_model;
    // A model further along each walked model's base chain.
    std::unordered_map<const ModelDeclaration*, const ModelDeclaration*> m_chainShortcuts;
};

} // namespace velmora
