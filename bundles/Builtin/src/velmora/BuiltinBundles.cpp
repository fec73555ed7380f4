/*
 * Expands one list of bundles into a table and drives both halves of the registration from it, the
 * natives and the model directories. registerBuiltinBundles hands the shared natives to the
 * context's registry, then appends each directory to its bundle paths. Both come from
 * function-local statics: the first call in the process does the work, calls made meanwhile by
 * other threads wait for it, and later ones reuse the result.
 */
#include "velmora/BuiltinBundles.h"

#include "velmora/BuiltinBundleList.h"
#include "velmora/BuiltinBundleLocation.h"
#include "velmora/Log.h"
#include "velmora/Registry.h"
#include "velmora/VelmoraContext.h"

#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace velmora {

namespace {

struct BuiltinBundle {
    void (*registerBundle)(Core::Registry& context);
    // Serves as the namespace of registerBundle and as the name of the bundle's folder under an
    // installed root.
    const char* name;
    const char* sourceModelDirectory;
};

// In the order of registration.
constexpr BuiltinBundle builtinBundles[] = {
#define VELMORA_BUILTIN_BUNDLE(name)                                                               \
    {&name::registerBundle, #name, VELMORA_BUNDLE_##name##_MODEL_DIR},
    VELMORA_BUILTIN_BUNDLES
#undef VELMORA_BUILTIN_BUNDLE
};

std::vector<std::string> findModelDirectories()
{
    std::vector<std::string> directories;
    // The table's address stands for this code: the file holding it is the program when linked
    // statically, else the shared object that was loaded.
    const auto holder = fileHolding(&builtinBundles);
    if (insideBuildTree(holder, VELMORA_BUILD_TREE)) {
        for (const auto& bundle : builtinBundles)
            directories.emplace_back(bundle.sourceModelDirectory);
        return directories;
    }
    // Being weak, the function may have no definition, and its address is then null. An empty root
    // makes installedBundleRoot fall back to the layout.
    const char* namedRoot = velmora_builtin_bundle_root ? velmora_builtin_bundle_root() : nullptr;
    const auto root =
        installedBundleRoot(holder, namedRoot ? namedRoot : "", VELMORA_INSTALLED_BUNDLE_ROOT);
    // A missing folder is logged and not fatal: the paths are still built, and modelDirectories
    // keeps them for the rest of the process.
    std::error_code error;
    if (!std::filesystem::is_directory(root, error))
        VELMORA_LOG_ERROR("The built-in bundles are not found: {} is no folder", root.string());
    for (const auto& bundle : builtinBundles)
        directories.push_back((root / bundle.name).string());
    return directories;
}

// Found once per process, in the order of builtinBundles.
const std::vector<std::string>& modelDirectories()
{
    static const std::vector<std::string> directories = findModelDirectories();
    return directories;
}

std::shared_ptr<const Core::Registry> makeBuiltinNatives()
{
    auto natives = std::make_shared<Core::Registry>();
    for (const auto& bundle : builtinBundles)
        bundle.registerBundle(*natives);
    return natives;
}

// Registered once per process, in the order of builtinBundles; never changed afterwards.
const std::shared_ptr<const Core::Registry>& builtinNatives()
{
    static const std::shared_ptr<const Core::Registry> natives = makeBuiltinNatives();
    return natives;
}

} // namespace

void registerBuiltinBundles(Core::Api::VelmoraContext& context)
{
    registerNatives(context.getRegistry(), builtinNatives());
    for (const auto& directory : modelDirectories())
        context.appendSharedBundlePath(directory);
}

} // namespace velmora
