/*
 * Reports operator overloads that clash with another one in any document of the context and marks
 * them invalid. The walk goes document by document and remembers the current one, whose source id
 * goes into the errors. Models are not searched for overloads; they only drop the members that
 * were marked invalid before.
 */
#include "velmora/CheckDuplicateOperatorsVisitor.h"

#include "velmora/AnalysisContext.h"
#include "velmora/AnalysisContextLookups.h"
#include "velmora/Document.h"
#include "velmora/Error.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/Type.h"

namespace velmora {

namespace {

// Two overloads clash when they take the same number of parameters and, position by
// position, both types are bound, the operators agree and one type converts to the other.
// Overloads without parameters clash whatever their operators.
bool clash(const OperatorOverload& first, const OperatorOverload& second)
{
    const auto& left = first.getParameters();
    const auto& right = second.getParameters();
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        const auto leftType = left[i]->getType();
        const auto rightType = right[i]->getType();
        if (!leftType || !rightType ||
            first.getOperatorToken().text != second.getOperatorToken().text) {
            return false;
        }
        // Conversion in one direction is enough. If int converts to double but not back, two
        // overloads that differ only in taking int or double still clash.
        if (!leftType->isConvertibleTo(rightType) && !rightType->isConvertibleTo(leftType)) {
            return false;
        }
    }
    return true;
}

} // namespace

CheckDuplicateOperatorsVisitor::CheckDuplicateOperatorsVisitor(Analysis::AnalysisContext& context)
    : m_context(&context)
{}

void CheckDuplicateOperatorsVisitor::visitDocument(const DocPtr& document)
{
    m_document = document;
    DefaultWalkVisitor::visitDocument(document);
    m_document.reset();
}

void CheckDuplicateOperatorsVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    // The members are not walked, so nothing below a model is compared.
    model->removeInvalidMembers();
}

// Compares with every overload in the context, this document's included, and stops at the first
// clash, so one overload gives at most one error. The validity of the other is not considered:
// when the walk reaches both overloads of a pair, each is reported at its own operator.
void CheckDuplicateOperatorsVisitor::visitOperatorOverload(const OpOverloadPtr& overload)
{
    for (const auto& document : Analysis::getAllDocuments(*m_context)) {
        for (const auto& member : document->getMembers()) {
            const auto other = member->asOperatorOverload();
            if (other && other != overload && clash(*overload, *other)) {
                reportError(SemanticError::OperatorAlreadyDefined, overload->getOperatorToken());
                overload->setValid(false);
                return;
            }
        }
    }
}

void CheckDuplicateOperatorsVisitor::reportError(ErrorCode code, const Token& token)
{
    m_context->getErrorReporter()->reportError(Error::create(
        code, token.line, token.column, m_document ? m_document->getSourceId() : std::string{}));
}

} // namespace velmora
