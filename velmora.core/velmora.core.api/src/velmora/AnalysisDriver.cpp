#include "velmora/VelmoraCoreApi.h"

#include "velmora/AnalysisContext.h"
#include "velmora/AnalysisPasses.h"
#include "velmora/DocumentContext.h"
#include "velmora/Log.h"
#include "velmora/NestingDepth.h"
#include "velmora/SharedAnalysis.h"
#include "velmora/SharedBundles.h"
#include "velmora/SymbolTree.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"

#include <algorithm>
#include <iterator>

namespace velmora::Core::Api {

void VelmoraContextInternal::createAnalysisContext()
{
    if (m_sharedBundles) {
        const auto& shared = *m_sharedBundles->getAnalysis();
        const bool affected =
            std::any_of(m_documents.begin(), m_documents.end(), [&](const auto& context) {
                return context->document && !shared.holds(*context->document) &&
                       shared.isAffectedBy(*context->document);
            });
        if (affected) {
            ownSharedDocuments();
        }
    }
    // The previous analysis context (which unbinds the documents) goes once the new one is stored.
    auto previous = std::move(m_analysisContext);
    m_analysisContext = std::make_shared<Analysis::AnalysisContext>(
        Analysis::AnalysisContext::groupByBundle(m_documents), getErrorReporter(),
        m_sharedBundles ? m_sharedBundles->getAnalysis() : nullptr);
}

std::shared_ptr<Analysis::AnalysisContext> analyze(VelmoraContext& context,
                                                   const ModelDeclPtr& model)
{
    auto& internal = context.getInternal();
    internal.createAnalysisContext();
    const auto analysis = internal.getAnalysisContext();

    std::vector<DocPtr> documents;
    for (const auto& documentContext : internal.getDocuments()) {
        if (!documentContext->document) {
            // The documents before it have had their owners bound already.
            Analysis::runAnalysisPasses(analysis, documents,
                                        Analysis::AnalysisPass::BindOwningModelAndDocument);
            VELMORA_LOG_ERROR("Corrupt Velmora context");
            return nullptr;
        }
        // The shared documents are analysed already.
        if (!analysis->isShared(*documentContext->document)) {
            documents.push_back(documentContext->document);
        }
    }
    // Once the declared types are bound, the bases, traits and attribute types that the symbol
    // tree follows are known: a model whose tree would grow too deep is refused before the
    // passes that walk base chains and traits member by member, whose work would grow with the
    // square of the chain. Every model of the documents is measured, the chosen one or not.
    Analysis::runAnalysisPasses(analysis, documents, Analysis::AnalysisPass::BindDeclaredTypes);
    const auto roots = model ? analysis->collectSymbolTreeRoots(model) : std::vector<NodePtr>{};
    auto measured = roots;
    for (const auto& document : documents) {
        const auto& members = document->getMembers();
        std::copy_if(members.begin(), members.end(), std::back_inserter(measured),
                     [](const NodePtr& member) { return member->isModelDeclaration(); });
    }
    if (!Analysis::checkNestingDepth(measured, *analysis->getErrorReporter())) {
        return nullptr;
    }
    Analysis::runAnalysisPasses(analysis, documents, Analysis::AnalysisPass::BindExtendedSymbols,
                                Analysis::AnalysisPass::BindExpressionTypes);

    if (model) {
        analysis->buildSymbolTree(roots);
        analysis->getSymbolTree()->checkCompleteness();
    }
    return analysis;
}

} // namespace velmora::Core::Api
