// Feeds arbitrary bytes as a robot description: they become robot.urdf beside a fixed scene
// that imports it as Robots.Arm and declares a system holding the robot and a package path
// "robot" to the folder robot beside it, and each run is the whole load of that scene with the
// built-in bundles and the URDF plug-in registered: the nesting guard, urdfdom and TinyXML, the
// plug-in's document with its relative meshes resolved, its analysis, evaluation and
// initialisation with the package path's rewrite of package://robot meshes. An input of more than
// 256 links or joints is passed over (see maxElements). One mesh file
// exists in each folder, so containment is judged on existing and missing paths alike. Besides crashes (inside urdfdom or TinyXML too), hangs and sanitizer reports,
// only the runtime errors of ExpectedRaises.h are accepted.

#include "ExpectedRaises.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/Log.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::filesystem::path& directory()
{
    static std::filesystem::path path;
    return path;
}

void removeDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(directory(), ignored);
}

// The most links, and joints, of one input: a robot of thousands of links takes seconds to
// load (a chain of 2,000 takes 22), beyond the runs' timeout, and takes no path of the plug-in
// that a small one does not. An input with more is passed over.
constexpr std::size_t maxElements = 256;

std::size_t occurrences(std::string_view text, std::string_view word)
{
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velmora::log::setLevel("critical");
    std::string name = (std::filesystem::temp_directory_path() / "velmora-urdf-fuzz-XXXXXX");
    if (mkdtemp(name.data()) == nullptr) {
        std::abort();
    }
    directory() = name;
    std::atexit(removeDirectory);
    const auto package = directory() / "robot";
    std::filesystem::create_directories(package / "meshes");
    std::filesystem::create_directories(directory() / "meshes");
    std::ofstream(package / "meshes" / "b.dae") << "mesh";
    std::ofstream(directory() / "meshes" / "a.stl") << "mesh";
    std::ofstream(directory() / "Scene.velmora") << "import @\"robot.urdf\" as Robots.Arm\n\n"
                                                    "Scene is Physics3D.System:\n"
                                                    "    package is Urdf.PackagePath:\n"
                                                    "        name: \"robot\"\n"
                                                    "        path: \""
                                                 << package.string()
                                                 << "\"\n"
                                                    "    arm is Robots.Arm\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (occurrences(text, "<link") > maxElements || occurrences(text, "<joint") > maxElements) {
        return 0;
    }
    std::ofstream(directory() / "robot.urdf", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    velmora::Core::Api::VelmoraContext context({});
    velmora::registerBuiltinBundles(context);
    velmora::Plugins::Urdf::registerUrdfPlugin(context);
    velmora::fuzz::loadAcceptingExpectedRaises([&] {
        velmora::Core::Api::loadModelFromFile((directory() / "Scene.velmora").string(),
                                              std::nullopt, context);
    });
    return 0;
}
