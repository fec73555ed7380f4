/*
 * Hands the caller's context on to the library's registration functions, the built-in bundles in
 * one call and the plugins in another. register_plugins leaves the bundles out, so a caller that
 * wants both makes both calls.
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "kvovelmora/KvoPlugin.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include <utility>

namespace kvovelmora {

void register_bundles(velmora::Core::Api::VelmoraContext& context)
{
    velmora::registerBuiltinBundles(context);
}

void register_urdf_plugin(velmora::Core::Api::VelmoraContext& context)
{
    velmora::Plugins::Urdf::registerUrdfPlugin(context);
}

void register_plugins(velmora::Core::Api::VelmoraContext& context, std::shared_ptr<KvoCache> cache)
{
    register_urdf_plugin(context);
    velmora::Core::Api::registerPlugin(std::make_shared<KvoPlugin>(std::move(cache)), context);
}

} // namespace kvovelmora
