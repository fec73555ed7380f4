#include "velmora/VelmoraCoreApi.h"

#include "velmora/AnalysisContext.h"
#include "velmora/BindExpressionTypesVisitor.h"
#include "velmora/BindExtendedSymbolsVisitor.h"
#include "velmora/BindImplicitRhsVisitor.h"
#include "velmora/BindLhsTypesVisitor.h"
#include "velmora/BindOwningModelAndDocumentVisitor.h"
#include "velmora/BindTraitsVisitor.h"
#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/InvalidateGlobalDuplicateSymbolsVisitor.h"
#include "velmora/InvalidateLocalDuplicateSymbolsVisitor.h"
#include "velmora/Log.h"
#include "velmora/Pass1Visitor.h"
#include "velmora/Pass2Visitor.h"
#include "velmora/SymbolTree.h"
#include "velmora/ValidateTraitsVisitor.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"

namespace velmora::Core::Api {

namespace {

using DocumentContexts = std::vector<std::shared_ptr<velmora::DocumentContext>>;

// Applies one pass to every document, in the order of the context's document list.
void visitEveryDocument(const DocumentContexts& documents, velmora::NodeVisitor&& visitor)
{
    for (const auto& documentContext : documents) {
        if (documentContext->document) {
            documentContext->document->accept(visitor);
        }
    }
}

} // namespace

std::shared_ptr<Analysis::AnalysisContext> analyze(VelmoraContext& context,
                                                   const ModelDeclPtr& model)
{
    auto& internal = context.getInternal();
    internal.createAnalysisContext();
    const auto analysis = internal.getAnalysisContext();
    const auto& documents = internal.getDocuments();
    const auto& reporter = analysis->getErrorReporter();

    velmora::BindOwningModelAndDocumentVisitor bindOwners;
    for (const auto& documentContext : documents) {
        if (!documentContext->document) {
            VELMORA_LOG_ERROR("Corrupt Velmora context");
            return nullptr;
        }
        documentContext->document->accept(bindOwners);
    }
    analysis->checkDuplicateDeclarations();
    visitEveryDocument(documents, velmora::InvalidateLocalDuplicateSymbolsVisitor(reporter));
    analysis->collectVisibleSymbols();
    visitEveryDocument(documents, velmora::Pass1Visitor(*analysis));
    visitEveryDocument(documents, velmora::BindExtendedSymbolsVisitor());
    visitEveryDocument(documents, velmora::BindImplicitRhsVisitor());
    visitEveryDocument(documents, velmora::ValidateTraitsVisitor(reporter));
    visitEveryDocument(documents, velmora::BindTraitsVisitor(reporter));
    visitEveryDocument(documents, velmora::Pass2Visitor(*analysis));
    visitEveryDocument(documents, velmora::BindLhsTypesVisitor(reporter));
    visitEveryDocument(documents, velmora::InvalidateGlobalDuplicateSymbolsVisitor(reporter));
    visitEveryDocument(documents, velmora::BindExpressionTypesVisitor(analysis, reporter));

    if (model) {
        analysis->buildSymbolTree(analysis->collectSymbolTreeRoots(model));
        analysis->getSymbolTree()->checkCompleteness();
    }
    return analysis;
}

} // namespace velmora::Core::Api
