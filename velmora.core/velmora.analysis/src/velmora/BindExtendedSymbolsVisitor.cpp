#include "velmora/BindExtendedSymbolsVisitor.h"

#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

namespace velmora {

void BindExtendedSymbolsVisitor::visitDocument(const DocPtr& document)
{
    for (const auto& member : document->getMembers()) {
        member->accept(*this);
    }
}

void BindExtendedSymbolsVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    for (const auto& member : model->getMembers()) {
        member->accept(*this);
    }
}

void BindExtendedSymbolsVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    if (assignment->isNestedDeclaration()) {
        if (const auto model = assignment->getOwningModel()) {
            model->addExtendedSymbol(assignment->getFullNamePrefix());
        }
    }
    for (const auto& nested : assignment->getNestedAssignments()) {
        nested->accept(*this);
    }
}

} // namespace velmora
