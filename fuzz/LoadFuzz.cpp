// Feeds arbitrary bytes to a whole load (loadModelFromString) with the built-in bundles and the
// URDF plug-in registered: parsing, every analysis pass, the symbol tree, dependency ordering,
// evaluation with calls into the bundles' natives, and initialisation; then maps what loaded
// without error into a fresh simulation, as the loading API does. Besides crashes, hangs and
// sanitizer reports, only the runtime errors of ExpectedRaises.h are accepted.

#include "ExpectedRaises.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "velmora/Log.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <cstddef>
#include <cstdint>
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
    kvovelmora::register_bundles(context);
    kvovelmora::register_urdf_plugin(context);
    velmora::fuzz::loadAcceptingExpectedRaises([&] {
        const auto root = velmora::Core::Api::loadModelFromString(text, std::nullopt, context);
        const kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvovelmora::mapToResult(simulation.get(), context, root, nullptr, "<fuzz>");
    });
    return 0;
}
