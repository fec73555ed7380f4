// Feeds arbitrary bytes to a whole load (loadModelFromString) with the built-in bundles and the
// URDF plug-in registered: parsing, every analysis pass, the symbol tree, dependency ordering,
// evaluation with calls into the bundles' natives, and initialisation; a load without errors
// is then mapped into a fresh engine simulation. Besides crashes, hangs and sanitizer reports,
// only the runtime errors of ExpectedRaises.h are accepted.

#include "ExpectedRaises.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoCache.h"
#include "kvovelmora/VelmoraMaterialManager.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/Log.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velmora::log::setLevel("critical");
    kvo::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    velmora::Core::Api::VelmoraContext context({});
    velmora::registerBuiltinBundles(context);
    velmora::Plugins::Urdf::registerUrdfPlugin(context);
    std::shared_ptr<velmora::Core::Object> root;
    velmora::fuzz::loadAcceptingExpectedRaises(
        [&] { root = velmora::Core::Api::loadModelFromString(text, std::nullopt, context); });
    if (!root || context.hasErrors()) {
        return 0;
    }
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvovelmora::VelmoraToKvoMapper mapper(simulation.get(), "<fuzz>",
                                          std::make_shared<kvovelmora::KvoCache>(),
                                          std::make_shared<kvovelmora::VelmoraMaterialManager>());
    velmora::fuzz::loadAcceptingExpectedRaises([&] { mapper.mapObject(root); });
    return 0;
}
