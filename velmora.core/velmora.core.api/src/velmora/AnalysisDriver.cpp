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
    Analysis::runAnalysisPasses(analysis, documents);

    if (model) {
        const auto roots = analysis->collectSymbolTreeRoots(model);
        if (!Analysis::checkNestingDepth(roots, *analysis->getErrorReporter())) {
            return nullptr;
        }
        analysis->buildSymbolTree(roots);
        analysis->getSymbolTree()->checkCompleteness();
    }
    return analysis;
}

} // namespace velmora::Core::Api
