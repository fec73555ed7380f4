/*
 * Reports methods and declarations whose name the base of their owning model already has, and
 * marks them invalid. A model's traits are visited before its own members, and a trait's base
 * before the trait, so errors come in that order. Nodes without an owner, or whose owner has no
 * base model, pass unchecked.
 */
#include "velmora/InvalidateGlobalDuplicateSymbolsVisitor.h"

#include "velmora/Document.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/SymbolAlreadyDefinedReport.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

namespace velmora {

InvalidateGlobalDuplicateSymbolsVisitor::InvalidateGlobalDuplicateSymbolsVisitor(
    std::shared_ptr<ErrorReporter> errorReporter)
    : m_errorReporter(std::move(errorReporter))
{}

void InvalidateGlobalDuplicateSymbolsVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    for (const auto& trait : model->getTraits()) {
        trait->accept(*this);
    }
    for (const auto& member : model->getMembers()) {
        member->accept(*this);
    }
}

void InvalidateGlobalDuplicateSymbolsVisitor::visitTraitImpl(const TraitImplPtr& trait)
{
    // Base traits hold members of their own, which would go unchecked without this step.
    if (const auto base = trait->getBaseTrait()) {
        base->accept(*this);
    }
    for (const auto& member : trait->getMembers()) {
        member->accept(*this);
    }
}

void InvalidateGlobalDuplicateSymbolsVisitor::visitMethodDeclaration(const MethodDeclPtr& method)
{
    const auto owner = method->getOwningModel();
    const auto base = owner ? owner->getBaseModel() : ModelDeclPtr{};
    const std::string name = method->getName();
    // Overriding the initialisation hook is how a model extends its base's.
    if (!base || name == "on_init" || !base->hasSymbol(name)) {
        return;
    }
    reportSymbolAlreadyDefined(*m_errorReporter, method->getNameToken(), method->getSourceId(),
                               name);
    // The method stays in its model; only its flag changes, and its body is not walked.
    method->setValid(false);
}

void InvalidateGlobalDuplicateSymbolsVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    const auto owner = assignment->getOwningModel();
    const auto base = owner ? owner->getBaseModel() : ModelDeclPtr{};
    // Only a declaring assignment introduces a name. Other kinds may name a symbol of the base,
    // since they refer to it, and those already invalid are not reported again.
    if (base && assignment->getKeywordKind() == TokenType::Is && assignment->isValid()) {
        auto name = assignment->getFullName();
        if (base->hasSymbol(name)) {
            reportSymbolAlreadyDefined(*m_errorReporter, assignment->getTargetSegments().back(),
                                       assignment->getSourceId(), std::move(name));
            assignment->setValid(false);
        }
    }
    // The walk goes on even after a clash, so declarations nested in an invalid assignment are
    // checked as well.
    DefaultWalkVisitor::visitVarAssignment(assignment);
}

} // namespace velmora
