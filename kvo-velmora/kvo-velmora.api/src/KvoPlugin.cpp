#include "kvovelmora/KvoPlugin.h"

#include "velmora/Log.h"

#include <utility>

namespace kvovelmora {

KvoPlugin::KvoPlugin(std::shared_ptr<KvoCache> cache)
    : m_cache(std::move(cache))
{}

velmora::DocPtr KvoPlugin::parse(const std::string& input, velmora::ImportPtr,
                                 velmora::ErrorReporter&)
{
    VELMORA_LOG_ERROR("Reading engine files is not supported yet: {}", input);
    return nullptr;
}

std::vector<std::string> KvoPlugin::getExtensions()
{
    return {".kvo", ".akvo"};
}

void KvoPlugin::setPrecision(std::int32_t precision)
{
    m_precision = precision;
}

bool KvoPlugin::wantsFileContents()
{
    return false;
}

} // namespace kvovelmora
