/*
 * Runs the analysis passes in the order of their enumerators, each one over all documents before
 * the next begins, so a pass can rely on what earlier ones left in any document. Most passes are
 * visitors sent through the given documents; the duplicate check and the symbol collection are
 * calls on the context. Results stay in the syntax trees and the context, and nothing is returned.
 */
#include "velmora/AnalysisPasses.h"

#include "velmora/AnalysisContext.h"
#include "velmora/BindDeclaredTypesVisitor.h"
#include "velmora/BindExpressionTypesVisitor.h"
#include "velmora/BindExtendedSymbolsVisitor.h"
#include "velmora/BindImplicitRhsVisitor.h"
#include "velmora/BindLhsTypesVisitor.h"
#include "velmora/BindOwningModelAndDocumentVisitor.h"
#include "velmora/BindTraitsVisitor.h"
#include "velmora/CheckDuplicateOperatorsVisitor.h"
#include "velmora/Document.h"
#include "velmora/InvalidateGlobalDuplicateSymbolsVisitor.h"
#include "velmora/InvalidateLocalDuplicateSymbolsVisitor.h"
#include "velmora/ValidateTraitsVisitor.h"

namespace velmora::Analysis {

namespace {

// One visitor object serves all documents, so state it gathers in one is still there in the next.
void visitEveryDocument(const std::vector<DocPtr>& documents, NodeVisitor& visitor)
{
    for (const auto& document : documents) {
        document->accept(visitor);
    }
}

// Lets a pass hand over a temporary visitor, which cannot bind to the overload above. Inside, the
// named parameter is an lvalue, so the call goes to that overload and does not recurse.
void visitEveryDocument(const std::vector<DocPtr>& documents, NodeVisitor&& visitor)
{
    visitEveryDocument(documents, visitor);
}

// The expression types, after which the context keeps the models the pass settled.
void bindExpressionTypes(const std::shared_ptr<AnalysisContext>& context,
                         const std::vector<DocPtr>& documents)
{
    // Held in a variable, unlike the other visitors, because its chains are taken out after the
    // last document has been walked.
    BindExpressionTypesVisitor visitor(context, context->getErrorReporter());
    visitEveryDocument(documents, visitor);
    context->keepSettledChains(visitor.takeSettledChains());
}

void runPass(AnalysisPass pass, const std::shared_ptr<AnalysisContext>& context,
             const std::vector<DocPtr>& documents)
{
    const auto& reporter = context->getErrorReporter();
    switch (pass) {
    case AnalysisPass::BindOwningModelAndDocument:
        return visitEveryDocument(documents, BindOwningModelAndDocumentVisitor());
    case AnalysisPass::CheckDuplicateDeclarations:
        // Works on the context's own documents and ignores the list passed in, so a shorter list
        // does not narrow it. It removes later duplicates through their owning document, and
        // without that link it would only report them.
        return context->checkDuplicateDeclarations();
    case AnalysisPass::InvalidateLocalDuplicateSymbols:
        return visitEveryDocument(documents, InvalidateLocalDuplicateSymbolsVisitor(reporter));
    case AnalysisPass::CollectVisibleSymbols:
        // Reads the members still in the documents, so it has to follow the removal of duplicates.
        return context->collectVisibleSymbols();
    case AnalysisPass::BindDeclaredTypes:
        return visitEveryDocument(documents, BindDeclaredTypesVisitor(*context));
    case AnalysisPass::BindExtendedSymbols:
        return visitEveryDocument(documents, BindExtendedSymbolsVisitor());
    case AnalysisPass::BindImplicitRhs:
        return visitEveryDocument(documents, BindImplicitRhsVisitor());
    case AnalysisPass::ValidateTraits:
        return visitEveryDocument(documents, ValidateTraitsVisitor(reporter));
    case AnalysisPass::BindTraits:
        return visitEveryDocument(documents, BindTraitsVisitor(reporter));
    case AnalysisPass::CheckDuplicateOperators:
        return visitEveryDocument(documents, CheckDuplicateOperatorsVisitor(*context));
    case AnalysisPass::BindLhsTypes:
        return visitEveryDocument(documents, BindLhsTypesVisitor(reporter));
    case AnalysisPass::InvalidateGlobalDuplicateSymbols:
        return visitEveryDocument(documents, InvalidateGlobalDuplicateSymbolsVisitor(reporter));
    case AnalysisPass::BindExpressionTypes:
        return bindExpressionTypes(context, documents);
    }
}

} // namespace

void runAnalysisPasses(const std::shared_ptr<AnalysisContext>& context,
                       const std::vector<DocPtr>& documents, AnalysisPass first, AnalysisPass last)
{
    // Both ends are included, and a first pass after the last runs nothing. Stepping by one needs
    // enumerators with consecutive values in running order; a new pass takes its turn from its
    // place in the enumeration.
    for (auto pass = first; pass <= last;
         pass = static_cast<AnalysisPass>(static_cast<int>(pass) + 1)) {
        runPass(pass, context, documents);
    }
}

void runAnalysisPasses(const std::shared_ptr<AnalysisContext>& context,
                       const std::vector<DocPtr>& documents, AnalysisPass last)
{
    // Starts from the beginning. The overload with a first pass can carry on from a later one,
    // provided the earlier passes have already run on the same context.
    runAnalysisPasses(context, documents, AnalysisPass::BindOwningModelAndDocument, last);
}

} // namespace velmora::Analysis
