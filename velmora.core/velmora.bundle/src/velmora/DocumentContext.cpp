/*
 * Ties a document to its bundle, path and source text, and unbinds it on destruction.
 */
#include "velmora/DocumentContext.h"

#include "velmora/Document.h"

namespace velmora {

DocumentContext::DocumentContext(std::shared_ptr<const Bundle::BundleConfig> bundleConfig,
                                 const std::string& filePath, std::string fileText,
                                 DocPtr parsedDocument)
    : bundle(std::move(bundleConfig))
    , path(filePath)
    , text(std::move(fileText))
    , document(std::move(parsedDocument))
{}

DocumentContext::~DocumentContext()
{
    // The document may be null, as in a context built from text alone.
    if (document && document->needsUnbind()) {
        document->unbind();
    }
}

} // namespace velmora
