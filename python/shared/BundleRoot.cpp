// The shared library of the Python modules names where an install keeps the built-in bundles:
// VELMORA_SHARED_BUNDLE_ROOT, relative to the library's own folder, wherever the prefix is
// moved. In the build tree the bundles of the source tree are taken instead.

#include "velmora/BuiltinBundleLocation.h"

extern "C" [[gnu::weak, gnu::visibility("hidden")]] const char* velmora_builtin_bundle_root()
{
    return VELMORA_SHARED_BUNDLE_ROOT;
}
