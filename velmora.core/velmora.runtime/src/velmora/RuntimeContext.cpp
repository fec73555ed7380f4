#include "velmora/RuntimeContext.h"

namespace velmora::Core {

RuntimeContext::RuntimeContext(std::shared_ptr<ErrorReporter> errorReporter)
    : errorReporter(std::move(errorReporter))
{}

void RuntimeContext::setUuidv5Namespace(std::string namespaceId)
{
    uuidMode = NameBasedUuids;
    this->namespaceId = std::move(namespaceId);
}

} // namespace velmora::Core
