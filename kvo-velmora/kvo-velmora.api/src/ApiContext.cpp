/*
 * Builds contexts in two layers: the plain one takes checked bundle paths, then bundles and the
 * URDF plug-in; the load's starts from it, sets the uuid namespace only when the options hold one,
 * and registers a plug-in that shares the caller's cache.
 */
#include "ApiContext.h"

#include "kvovelmora/KvoPlugin.h"
#include "kvovelmora/KvoVelmoraApi.h"

namespace kvovelmora {

std::unique_ptr<velmora::Core::Api::VelmoraContext> makeContext(const std::string& bundlePaths)
{
    auto context =
        std::make_unique<velmora::Core::Api::VelmoraContext>(split_bundle_paths(bundlePaths));
    register_bundles(*context);
    register_urdf_plugin(*context);
    return context;
}

std::unique_ptr<velmora::Core::Api::VelmoraContext>
makeLoadContext(const std::string& bundlePaths, const OptParams& options,
                const std::shared_ptr<KvoCache>& cache)
{
    auto context = makeContext(bundlePaths);
    if (options.uuidv5_namespace_id()) {
        context->setUuidv5Namespace(*options.uuidv5_namespace_id());
    }
    velmora::Core::Api::registerPlugin(std::make_shared<KvoPlugin>(cache), *context);
    return context;
}

} // namespace kvovelmora
