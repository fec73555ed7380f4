#pragma once

#include "velmora/Node.h"

#include <memory>
#include <vector>

namespace velmora::Analysis {

class AnalysisContext;

// The passes of an analysis run over the documents, in the order in which they run.
enum class AnalysisPass {
    BindOwningModelAndDocument,
    CheckDuplicateDeclarations,
    InvalidateLocalDuplicateSymbols,
    CollectVisibleSymbols,
    BindDeclaredTypes,
    BindExtendedSymbols,
    BindImplicitRhs,
    ValidateTraits,
    BindTraits,
    CheckDuplicateOperators,
    BindLhsTypes,
    InvalidateGlobalDuplicateSymbols,
    BindExpressionTypes,
};

// Runs the passes in their order, from `first` up to and including `last`, over the documents
// in list order; each pass visits every document before the next one begins.
void runAnalysisPasses(const std::shared_ptr<AnalysisContext>& context,
                       const std::vector<DocPtr>& documents, AnalysisPass first, AnalysisPass last);

// Runs the passes in their order, from the first up to and including `last`.
void runAnalysisPasses(const std::shared_ptr<AnalysisContext>& context,
                       const std::vector<DocPtr>& documents,
                       AnalysisPass last = AnalysisPass::BindExpressionTypes);

} // namespace velmora::Analysis
