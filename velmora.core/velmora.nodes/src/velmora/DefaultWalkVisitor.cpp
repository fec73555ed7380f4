/*
 * Walks the tree downwards: document members, model members and nested assignments get accept()
 * with this same visitor, which can lead back into these methods. An override that does not call
 * the base version stops the descent at that node.
 */
#include "velmora/DefaultWalkVisitor.h"

#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

namespace velmora {

void DefaultWalkVisitor::visitDocument(const DocPtr& document)
{
    for (const auto& member : document->getMembers()) {
        member->accept(*this);
    }
}

void DefaultWalkVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    for (const auto& member : model->getMembers()) {
        member->accept(*this);
    }
}

void DefaultWalkVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    for (const auto& nested : assignment->getNestedAssignments()) {
        nested->accept(*this);
    }
}

} // namespace velmora
