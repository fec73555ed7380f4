#include "velmora/VelmoraContextInternal.h"

#include "velmora/ErrorReporter.h"
#include "velmora/Log.h"

namespace velmora::Core::Api {

VelmoraContextInternal::VelmoraContextInternal(std::vector<std::string> bundlePaths)
    : m_bundlePaths(std::move(bundlePaths))
    , m_registry(std::make_shared<Registry>())
    , m_runtimeContext(std::make_unique<RuntimeContext>(std::make_shared<ErrorReporter>()))
{}

VelmoraContextInternal::~VelmoraContextInternal() = default;

void VelmoraContextInternal::registerPlugin(std::shared_ptr<Plugin> plugin)
{
    for (const auto& extension : plugin->getExtensions()) {
        if (!m_plugins.try_emplace(extension, plugin).second) {
            VELMORA_LOG_WARN("Conflicting plugins for file extension: {}", extension);
        }
    }
}

} // namespace velmora::Core::Api
