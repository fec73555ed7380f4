#include "velmora/RuntimeContext.h"

namespace velmora::Core {

RuntimeContext::RuntimeContext(std::shared_ptr<ErrorReporter> reporter)
    : errorReporter(std::move(reporter))
{}

void RuntimeContext::setUuidv5Namespace(std::string uuidNamespace)
{
    uuidMode = NameBasedUuids;
    namespaceId = std::move(uuidNamespace);
}

} // namespace velmora::Core
