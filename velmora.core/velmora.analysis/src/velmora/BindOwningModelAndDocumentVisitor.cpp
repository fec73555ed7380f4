/*
 * Gives the nodes of a document their links upwards: owning document, owning model and, for nested
 * assignments, the parent assignment. The walk keeps the current document, the current model and a
 * stack of open assignments as its state, and each visited node takes its owners from there.
 * Models must therefore be entered through visitDocument for their content to receive a document.
 */
#include "velmora/BindOwningModelAndDocumentVisitor.h"

#include "velmora/Annotation.h"
#include "velmora/Document.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

namespace velmora {

void BindOwningModelAndDocumentVisitor::visitDocument(const DocPtr& document)
{
    m_currentDocument = document;
    for (const auto& member : document->getMembers()) {
        if (const auto model = member->asModelDeclaration()) {
            model->setOwningDocument(document);
            model->accept(*this);
        } else if (const auto assignment = member->asVarAssignment()) {
            // A document-level assignment gets its document only; its block is not bound.
            assignment->setOwningDocument(document);
        } else if (const auto overload = member->asOperatorOverload()) {
            // Overloads stand directly in the document and have no owning model to set.
            overload->setOwningDocument(document);
        }
    }
    m_currentDocument.reset();
}

void BindOwningModelAndDocumentVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    m_currentModel = model;
    // The members are walked while m_currentModel is set, since they read their owner from it.
    DefaultWalkVisitor::visitModelDeclaration(model);
    for (const auto& annotation : model->getAnnotations()) {
        annotation->setOwningDocument(m_currentDocument);
        annotation->setOwningModel(m_currentModel);
    }
    // A trait receives only its owner here; its members are not visited.
    for (const auto& trait : model->getTraits()) {
        trait->setOwningModel(model);
    }
    m_currentModel.reset();
}

void BindOwningModelAndDocumentVisitor::visitMethodDeclaration(const MethodDeclPtr& method)
{
    method->setOwningModel(m_currentModel);
}

void BindOwningModelAndDocumentVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    if (m_currentDocument) {
        assignment->setOwningDocument(m_currentDocument);
    }
    if (m_currentModel) {
        assignment->setOwningModel(m_currentModel);
    }
    // The innermost open assignment is the parent: with c inside b inside a, c gets b and b gets
    // a. An assignment directly in a model finds the stack empty and gets no parent.
    if (!m_assignments.empty()) {
        assignment->setParentAssignment(m_assignments.back());
    }
    m_assignments.push_back(assignment);
    for (const auto& annotation : assignment->getAnnotations()) {
        annotation->setOwningDocument(m_currentDocument);
        annotation->setOwningModel(m_currentModel);
        annotation->setOwningAssignment(assignment);
    }
    DefaultWalkVisitor::visitVarAssignment(assignment);
    m_assignments.pop_back();
}

} // namespace velmora
