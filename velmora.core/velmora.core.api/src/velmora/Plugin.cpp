/*
 * Gives plug-ins a post-initialisation check that does nothing, and forwards plug-in registration
 * to the context's internal state.
 */
#include "velmora/Plugin.h"

#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"

namespace velmora {

void Plugin::checkInitialised(const Core::ObjectSet&) {}

} // namespace velmora

namespace velmora::Core::Api {

void registerPlugin(std::shared_ptr<Plugin> plugin, VelmoraContext& context)
{
    context.getInternal().registerPlugin(std::move(plugin));
}

} // namespace velmora::Core::Api
