#pragma once

#include "velmora/DefaultWalkVisitor.h"

#include <memory>

namespace velmora {

class ErrorReporter;

// Enforces the trait rules: a trait extends only a trait and names no traits itself, a name
// after "with" is a trait, and no two traits of a model (with those of its base models)
// share an ancestor.
class ValidateTraitsVisitor : public DefaultWalkVisitor {
public:
    explicit ValidateTraitsVisitor(std::shared_ptr<ErrorReporter> errorReporter);

    void visitModelDeclaration(const ModelDeclPtr& model) override;

    // Reports 20017 on `trait` once for every other trait implementation of the model and
    // its base models with which it shares an ancestor.
    void checkCommonAncestors(const ModelDeclPtr& model, const TraitImplPtr& trait);
    // Whether `first`'s trait model has a strict ancestor that is `second`'s trait model or
    // one of its ancestors. Not symmetric.
    static bool haveCommonAncestor(const TraitImplPtr& first, const TraitImplPtr& second);

private:
    void validateTraitModel(const ModelDeclPtr& trait);
    void validateTraitUses(const ModelDeclPtr& model);

    std::shared_ptr<ErrorReporter> m_errorReporter;
};

} // namespace velmora
