#include "velmora/DefaultWalkVisitor.h"

#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

namespace velmora {

void DefaultWalkVisitor::visitDocument(const DocPtr& document)
{
    forEachFetchedAhead(document->getMembers(),
                        [this](const NodePtr& member) { member->accept(*this); });
}

void DefaultWalkVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    forEachFetchedAhead(model->getMembers(),
                        [this](const NodePtr& member) { member->accept(*this); });
}

void DefaultWalkVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    forEachFetchedAhead(assignment->getNestedAssignments(),
                        [this](const VarAssignPtr& nested) { nested->accept(*this); });
}

} // namespace velmora
