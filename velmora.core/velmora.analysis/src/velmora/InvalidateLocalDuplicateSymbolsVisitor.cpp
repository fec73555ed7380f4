/*
 * Finds names declared twice within one model, where methods and typed assignments share a single
 * set of names. The first declaration takes the name; a later one is reported and flagged invalid,
 * unless it is an assignment that was invalid already. Flagged members are removed once the
 * model's walk is over, and the document then drops its own invalid members.
 */
#include "velmora/InvalidateLocalDuplicateSymbolsVisitor.h"

#include "velmora/Document.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/SymbolAlreadyDefinedReport.h"
#include "velmora/VarAssignment.h"

namespace velmora {

InvalidateLocalDuplicateSymbolsVisitor::InvalidateLocalDuplicateSymbolsVisitor(
    std::shared_ptr<ErrorReporter> errorReporter)
    : m_errorReporter(std::move(errorReporter))
{}

void InvalidateLocalDuplicateSymbolsVisitor::visitDocument(const DocPtr& document)
{
    for (const auto& member : document->getMembers()) {
        if (member->isModelDeclaration()) {
            member->accept(*this);
        }
    }
    document->removeInvalidMembers();
}

void InvalidateLocalDuplicateSymbolsVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    // A fresh set sized for this model: clearing a set that once held the members of a large
    // model wipes all its buckets, and did so again for every model after it.
    m_seen = {};
    m_seen.reserve(model->getMembers().size());
    DefaultWalkVisitor::visitModelDeclaration(model);
    // The handlers only flag members, so the member list is not changed while the walk goes over
    // it.
    model->removeInvalidMembers();
}

void InvalidateLocalDuplicateSymbolsVisitor::visitMethodDeclaration(const MethodDeclPtr& method)
{
    const std::string name = method->getName();
    if (m_seen.insert(name).second) {
        return;
    }
    reportSymbolAlreadyDefined(*m_errorReporter, method->getNameToken(), method->getSourceId(),
                               name);
    method->setValid(false);
}

void InvalidateLocalDuplicateSymbolsVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    // An assignment without a type takes no name, so setting the same name twice is no duplicate
    // here.
    if (assignment->hasTypeSegments()) {
        auto name = assignment->getFullName();
        // The insert runs before the validity test, so an assignment that is already invalid still
        // takes a free name.
        if (!m_seen.insert(name).second && assignment->isValid()) {
            reportSymbolAlreadyDefined(*m_errorReporter, assignment->getTargetSegments().back(),
                                       assignment->getSourceId(), std::move(name));
            assignment->setValid(false);
        }
    }
    DefaultWalkVisitor::visitVarAssignment(assignment);
}

} // namespace velmora
