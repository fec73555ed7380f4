/*
 * Registers the full name prefix of each nested declaration as an extended symbol on its owning
 * model, then walks on into the assignment's own content.
 */
#include "velmora/BindExtendedSymbolsVisitor.h"

#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

namespace velmora {

void BindExtendedSymbolsVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    if (assignment->isNestedDeclaration()) {
        if (const auto model = assignment->getOwningModel()) {
            model->addExtendedSymbol(assignment->getFullNamePrefix());
        }
    }
    DefaultWalkVisitor::visitVarAssignment(assignment);
}

} // namespace velmora
