#include "velmora/BuiltinBundles.h"

#include "velmora/BuiltinBundleList.h"
#include "velmora/VelmoraContext.h"

namespace velmora {

namespace {

struct BuiltinBundle {
    void (*registerBundle)(Core::Registry& context);
    const char* modelDirectory;
};

// In the order of registration.
constexpr BuiltinBundle builtinBundles[] = {
#define VELMORA_BUILTIN_BUNDLE(name) {&name::registerBundle, VELMORA_BUNDLE_##name##_MODEL_DIR},
    VELMORA_BUILTIN_BUNDLES
#undef VELMORA_BUILTIN_BUNDLE
};

} // namespace

void registerBuiltinBundles(Core::Api::VelmoraContext& context)
{
    for (const auto& bundle : builtinBundles) {
        bundle.registerBundle(context.getRegistry());
        context.appendSharedBundlePath(bundle.modelDirectory);
    }
}

} // namespace velmora
