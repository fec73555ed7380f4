#pragma once

// Where the model folders of the built-in bundles are. Programs of the build tree take them
// from the source tree. Everywhere else they lie in one folder, one subfolder per bundle named
// after it, found from the file of the program or shared object that holds the library, so that
// an install prefix works wherever it is moved: `<prefix>/bin/velmora` finds
// `<prefix>/share/KvoVelmora/bundles`.

#include <filesystem>
#include <string_view>

// A program or shared object names the folder of the bundles itself by defining this function:
// an absolute path, or one relative to the folder of its own file. It is weak, so that several
// of its sources may define it, and hidden, so that each program or shared object keeps its own.
// The CMake package compiles a definition naming its own prefix into every target that links
// the built-in bundles; a program that defines none finds the folder from the install layout.
extern "C" [[gnu::weak, gnu::visibility("hidden")]] const char* velmora_builtin_bundle_root();

namespace velmora {

// The file of the program or shared object whose loaded code or data holds `address`, with
// links resolved: the running program's own file when that is the one.
std::filesystem::path fileHolding(const void* address);

// Whether the file `holder` lies inside the folder `buildTree` (both with links resolved); never
// for an empty or missing build tree.
bool insideBuildTree(const std::filesystem::path& holder, const std::filesystem::path& buildTree);

// The folder of the bundles for code held by the file `holder`, outside the build tree:
// `namedRoot` when it is not empty, else `layoutRoot`, each taken from the folder of `holder`
// when relative.
std::filesystem::path installedBundleRoot(const std::filesystem::path& holder,
                                          std::string_view namedRoot, std::string_view layoutRoot);

} // namespace velmora
