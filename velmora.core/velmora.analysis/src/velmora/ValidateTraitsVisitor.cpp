/*
 * Checks how models use traits and reports what breaks the rules. A visited trait model is held to
 * two of them: its direct base must be a trait too, and it may use no traits itself. For other
 * models, each use must name a trait, which is then compared with the trait uses found along the
 * model's own base chain. A finding goes to the shared reporter and clears the valid flag on the
 * node concerned, and checking carries on, so one visit can yield several errors.
 */
#include "velmora/ValidateTraitsVisitor.h"

#include "velmora/Document.h"
#include "velmora/Error.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"
#include "velmora/TraitImpl.h"

#include <algorithm>

namespace velmora {

namespace {

// The model and its base chain, each model once.
std::vector<ModelDeclPtr> withBaseChain(const ModelDeclPtr& model)
{
    std::vector<ModelDeclPtr> chain;
    for (auto current = model; current; current = current->getBaseModel()) {
        // Stops a cyclic chain: with A based on B and B based on A, the walk from A gives A, B and
        // then ends instead of looping forever. A null model gives an empty chain.
        if (std::find(chain.begin(), chain.end(), current) != chain.end()) {
            break;
        }
        chain.push_back(current);
    }
    return chain;
}

} // namespace

ValidateTraitsVisitor::ValidateTraitsVisitor(std::shared_ptr<ErrorReporter> errorReporter)
    : m_errorReporter(std::move(errorReporter))
{}

void ValidateTraitsVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    if (model->isTrait()) {
        validateTraitModel(model);
    } else {
        validateTraitUses(model);
    }
}

void ValidateTraitsVisitor::validateTraitModel(const ModelDeclPtr& trait)
{
    const auto base = trait->getBaseModel();
    if (base && !base->isTrait()) {
        m_errorReporter->reportError(
            ExpectedTrait::create(trait->getExtendsSegments(), trait->getSourceId()));
        trait->setValid(false);
    }
    for (const auto& named : trait->getTraits()) {
        const auto& first = named->getSegments().front();
        m_errorReporter->reportError(Error::create(SemanticError::TraitWithTraits, first.line,
                                                   first.column, trait->getSourceId()));
        named->setValid(false);
    }
}

void ValidateTraitsVisitor::validateTraitUses(const ModelDeclPtr& model)
{
    for (const auto& trait : model->getTraits()) {
        const auto traitModel = trait->getTraitModel();
        // A use with no trait model set is passed over here without an error.
        if (!traitModel) {
            continue;
        }
        if (!traitModel->isTrait()) {
            m_errorReporter->reportError(
                ExpectedTrait::create(trait->getSegments(), model->getSourceId()));
            trait->setValid(false);
            continue;
        }
        checkCommonAncestors(model, trait);
    }
}

void ValidateTraitsVisitor::checkCommonAncestors(const ModelDeclPtr& model,
                                                 const TraitImplPtr& trait)
{
    const auto& first = trait->getSegments().front();
    for (const auto& owner : withBaseChain(model)) {
        for (const auto& other : owner->getTraits()) {
            // The pointer comparison skips the very use being checked. The chain starts with the
            // model itself, so its other uses and the inherited ones are both compared, and a
            // trait that clashes with two of them is reported twice at the same position.
            if (other != trait && haveCommonAncestor(trait, other)) {
                m_errorReporter->reportError(Error::create(SemanticError::TraitsWithCommonAncestor,
                                                           first.line, first.column,
                                                           model->getSourceId()));
                trait->setValid(false);
            }
        }
    }
}

bool ValidateTraitsVisitor::haveCommonAncestor(const TraitImplPtr& first,
                                               const TraitImplPtr& second)
{
    const auto a = first->getTraitModel();
    const auto b = second->getTraitModel();
    if (!a || !b) {
        return false;
    }
    auto ancestors = withBaseChain(a->getBaseModel());
    for (const auto& candidate : withBaseChain(b)) {
        if (std::find(ancestors.begin(), ancestors.end(), candidate) != ancestors.end()) {
            return true;
        }
    }
    return false;
}

} // namespace velmora
