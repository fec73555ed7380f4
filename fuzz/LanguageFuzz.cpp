// Feeds arbitrary bytes to the language side of a load (loadModelFromString) with the built-in
// bundles and the URDF plug-in registered: parsing, every analysis pass, the symbol tree,
// dependency ordering, evaluation with calls into the bundles' natives, and initialisation with
// Snap, and nothing after: velmora_load_fuzz takes the same load on through the engine (mapping,
// export, a second load, steps), which costs each of its runs several times this one.
//
// Besides crashes, hangs and sanitizer reports, only the runtime errors of ExpectedRaises.h are
// accepted; and a load that gives no object tree must have reported an error.

#include "ExpectedRaises.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/Log.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velmora::log::setLevel("critical");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    velmora::Core::Api::VelmoraContext context({});
    velmora::registerBuiltinBundles(context);
    velmora::Plugins::Urdf::registerUrdfPlugin(context);
    velmora::fuzz::loadAcceptingExpectedRaises([&] {
        if (!velmora::Core::Api::loadModelFromString(text, std::nullopt, context) &&
            !context.hasErrors()) {
            std::fputs("the load gave no object tree and reported no error\n", stderr);
            std::abort();
        }
    });
    return 0;
}
