// Compiled by the CMake package into every target of another project that links the built-in
// bundles: names the folder of the bundles of the prefix the package was found in
// (KVOVELMORA_BUNDLE_ROOT, which the package defines), wherever the program itself lies. A
// program built with pkg-config compiles it itself, with KVOVELMORA_BUNDLE_ROOT defined as the
// text of `pkg-config --variable=bundledir kvovelmora`.

#include "velmora/BuiltinBundleLocation.h"

extern "C" [[gnu::weak, gnu::visibility("hidden")]] const char* velmora_builtin_bundle_root()
{
    return KVOVELMORA_BUNDLE_ROOT;
}
