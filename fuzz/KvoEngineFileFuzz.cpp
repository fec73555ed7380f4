// Feeds arbitrary bytes to the engine's file readers: the first byte picks the reader (0 .obj
// text, 1 STL bytes, 2 .akvo scene text, 3 .kvo scene bytes, taken modulo the number of
// readers), the rest is the file's content. A mesh that reads is then built into a triangle
// mesh, which checks every index against the vertices. A scene that reads must write, and what
// it writes must read back and write the same bytes again; then a fixed model imports the scene
// file through the engine-file plug-in, loads with the built-in bundles and maps. Besides
// crashes, hangs and sanitizer reports, nothing is expected: every bad input must give a
// refusal, the import may report only error 10026 (a scene the exporter cannot write as model
// text) with the missing type that follows from it, and the mapping may raise only what
// ExpectedRaises.h accepts.

#include "ExpectedRaises.h"

#include "kvo/AutoInit.h"
#include "kvoIO/SceneFile.h"
#include "kvoSDK/Simulation.h"
#include "kvoUtil/TrimeshReaderWriter.h"
#include "kvovelmora/KvoCache.h"
#include "kvovelmora/KvoPlugin.h"
#include "kvovelmora/VelmoraMaterialManager.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/ErrorCodes.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/Log.h"
#include "velmora/Plugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The scene as the file a model imports, loaded and mapped.
void importScene(std::string_view content, kvoIO::SceneFormat format)
{
    const auto file =
        directory() / (format == kvoIO::SceneFormat::TEXT ? "scene.akvo" : "scene.kvo");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    velmora::Core::Api::VelmoraContext context({});
    velmora::registerBuiltinBundles(context);
    const auto cache = std::make_shared<kvovelmora::KvoCache>();
    velmora::Core::Api::registerPlugin(std::make_shared<kvovelmora::KvoPlugin>(cache), context);
    const auto root = velmora::Core::Api::loadModelFromString(
        "import \"" + file.string() +
            "\" as Robots.Arm\n\nScene is Physics3D.System:\n    arm is Robots.Arm\n",
        std::nullopt, context);
    // A refused file (error 10026) declares nothing, so the model's use of the type it would
    // have declared is error 20001 as well; nothing else may be reported.
    constexpr auto refusal = static_cast<std::uint64_t>(velmora::SyntaxError::InvalidEngineFile);
    constexpr auto missingType = static_cast<std::uint64_t>(velmora::SemanticError::TypeNotFound);
    const auto& errors = context.getErrors();
    const bool refused = std::ranges::any_of(
        errors, [](const auto& error) { return error->getErrorCode() == refusal; });
    for (const auto& error : errors) {
        const auto code = error->getErrorCode();
        if (code != refusal && !(refused && code == missingType)) {
            velmora::ErrorFormatter formatter;
            std::fprintf(stderr, "the import reported: %s\n", formatter.format(*error).c_str());
            std::abort();
        }
    }
    if (!root || context.hasErrors()) {
        return;
    }
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvovelmora::VelmoraToKvoMapper mapper(simulation.get(), "<fuzz>", cache,
                                          std::make_shared<kvovelmora::VelmoraMaterialManager>());
    velmora::fuzz::loadAcceptingExpectedRaises([&] { mapper.mapObject(root); });
}

using MeshReader = std::optional<kvoUtil::MeshData> (*)(std::string_view);

void readMesh(std::string_view content, MeshReader reader)
{
    if (const auto mesh = reader(content)) {
        kvoUtil::TrimeshReaderWriter::createTrimesh(mesh->vertices, mesh->indices, 64);
    }
}

std::optional<std::string> readAndWrite(std::string_view content, kvoIO::SceneFormat format)
{
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly();
    if (!kvoIO::readScene(content, format, *simulation, *assembly)) {
        return std::nullopt;
    }
    auto written = kvoIO::writeScene(*simulation, *assembly, format);
    if (!written) {
        std::abort();
    }
    return written;
}

void readScene(std::string_view content, kvoIO::SceneFormat format)
{
    if (const auto first = readAndWrite(content, format)) {
        const auto second = readAndWrite(*first, format);
        if (second != first) {
            std::abort();
        }
        importScene(content, format);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velmora::log::setLevel("critical");
    kvo::init();
    std::string name = (std::filesystem::temp_directory_path() / "kvo-engine-file-fuzz-XXXXXX");
    if (mkdtemp(name.data()) == nullptr) {
        std::abort();
    }
    directory() = name;
    std::atexit(removeDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        readMesh(content, &kvoUtil::TrimeshReaderWriter::readObj);
        break;
    case 1:
        readMesh(content, &kvoUtil::TrimeshReaderWriter::readStl);
        break;
    case 2:
        readScene(content, kvoIO::SceneFormat::TEXT);
        break;
    default:
        readScene(content, kvoIO::SceneFormat::BINARY);
        break;
    }
    return 0;
}
