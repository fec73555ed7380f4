/*
 * Fills each trait used by a model with the annotations and members of the trait's model. A trait
 * model with a base gets a further trait for that base, bound by the same method, so a chain of
 * base models becomes a chain of base traits. Owners and trait models must already be bound, or
 * the trait is left empty.
 */
#include "velmora/BindTraitsVisitor.h"

#include "velmora/Annotation.h"
#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"
#include "velmora/StringUtils.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

namespace velmora {

BindTraitsVisitor::BindTraitsVisitor(std::shared_ptr<ErrorReporter> errorReporter)
    : m_errorReporter(std::move(errorReporter))
{}

void BindTraitsVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    if (model->isTrait()) {
        return;
    }
    for (const auto& trait : model->getTraits()) {
        trait->accept(*this);
    }
}

void BindTraitsVisitor::visitTraitImpl(const TraitImplPtr& trait)
{
    TraitModelSet expanding;
    bindTrait(trait, expanding);
}

// The set holds the trait models being expanded on the way down to this one. Meeting one again
// means the bases form a cycle: if A has base B and B has base A, the third call finds A in the
// set, reports the cycle and marks both A and B invalid.
void BindTraitsVisitor::bindTrait(const TraitImplPtr& trait, TraitModelSet& expanding)
{
    // Copies taken over by an earlier analysis of the same documents are replaced, not added to.
    trait->clearTakenOver();
    const auto owner = trait->getOwningModel();
    const auto traitModel = trait->getTraitModel();
    if (!owner || !owner->getOwningDocument() || !trait->isValid() || !traitModel) {
        return;
    }
    if (expanding.count(traitModel) != 0) {
        const auto& name = traitModel->getNameToken();
        m_errorReporter->reportError(CircularDependency::create(
            name.line, name.column, traitModel->getSourceId(), describeCycle(expanding)));
        for (const auto& model : expanding) {
            model->setValid(false);
        }
        return;
    }

    if (const auto base = traitModel->getBaseModel()) {
        // The base trait needs the same owner, otherwise the recursive call would stop at its
        // first check.
        const auto baseTrait = TraitImpl::create({base->getNameToken()});
        baseTrait->setTraitModel(base);
        baseTrait->setOwningModel(owner);
        trait->setBaseTrait(baseTrait);
        expanding.insert(traitModel);
        bindTrait(baseTrait, expanding);
        expanding.erase(traitModel);
    }

    for (const auto& annotation : traitModel->getAnnotations()) {
        trait->addAnnotation(annotation->clone());
    }
    for (const auto& member : traitModel->getMembers()) {
        if (const auto assignment = member->asVarAssignment()) {
            // Each use of a trait has its own clones of the assignments, so later binding can
            // differ from model to model, while the methods are shared nodes.
            trait->addMember(assignment->clone());
        } else if (member->isMethodDeclaration()) {
            trait->addMember(member);
        }
    }
}

std::string BindTraitsVisitor::describeCycle(const TraitModelSet& expanding)
{
    std::vector<std::string> names;
    for (const auto& model : expanding) {
        names.push_back(model->getFullName("."));
    }
    return joinStrings(names, ", ", 0);
}

} // namespace velmora
