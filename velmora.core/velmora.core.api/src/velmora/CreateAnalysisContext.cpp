#include "velmora/VelmoraContextInternal.h"

#include "velmora/AnalysisContext.h"

namespace velmora::Core::Api {

void VelmoraContextInternal::createAnalysisContext()
{
    // The previous analysis context (which unbinds the documents) goes once the new one is stored.
    auto previous = std::move(m_analysisContext);
    m_analysisContext = std::make_shared<Analysis::AnalysisContext>(
        Analysis::AnalysisContext::groupByBundle(m_documents), getErrorReporter());
}

} // namespace velmora::Core::Api
