#pragma once

#include "velmora/DefaultWalkVisitor.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace velmora {

class ErrorReporter;

// Expands every trait implementation of a non-trait model: copies of the trait model's
// annotations and assignments (methods are shared, not copied) and, for the trait model's
// base trait, a further trait implementation expanded the same way. A chain of base traits
// that comes back to a trait being expanded is reported as a circular dependency.
class BindTraitsVisitor : public DefaultWalkVisitor {
public:
    // The trait models being expanded along one chain, by identity.
    using TraitModelSet = std::unordered_set<ModelDeclPtr>;

    explicit BindTraitsVisitor(std::shared_ptr<ErrorReporter> errorReporter);

    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitTraitImpl(const TraitImplPtr& trait) override;

    void bindTrait(const TraitImplPtr& trait, TraitModelSet& expanding);
    // The full names of the models in the set, joined with ", ".
    static std::string describeCycle(const TraitModelSet& expanding);

private:
    std::shared_ptr<ErrorReporter> m_errorReporter;
};

} // namespace velmora
