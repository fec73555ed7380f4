#include "velmora/DocumentContext.h"

#include "velmora/Document.h"

namespace velmora {

DocumentContext::DocumentContext(Bundle::BundleConfig bundle, const std::string& path,
                                 std::string text, DocPtr document)
    : bundle(std::move(bundle))
    , path(path)
    , text(std::move(text))
    , document(std::move(document))
{}

DocumentContext::~DocumentContext()
{
    if (document && document->needsUnbind()) {
        document->unbind();
    }
}

} // namespace velmora
