#pragma once

// The language contexts the API functions load in.

#include "kvovelmora/KvoCache.h"
#include "kvovelmora/OptParams.h"

#include "velmora/VelmoraContext.h"

#include <memory>
#include <string>

namespace kvovelmora {

// A context on the canonical bundle paths, with the built-in bundles and the URDF plug-in.
// Raises for a missing bundle path.
std::unique_ptr<velmora::Core::Api::VelmoraContext> makeContext(const std::string& bundlePaths);

// The same with the uuid namespace of the options and an engine-file plug-in holding the cache:
// the context of a load.
std::unique_ptr<velmora::Core::Api::VelmoraContext>
makeLoadContext(const std::string& bundlePaths, const OptParams& options,
                const std::shared_ptr<KvoCache>& cache);

} // namespace kvovelmora
