// Feeds arbitrary bytes to the engine's file readers: the first byte picks the reader (0 .obj
// text, 1 STL bytes, 2 .akvo scene text, 3 .kvo scene bytes, taken modulo the number of
// readers), the rest is the file's content. A mesh that reads is then built into a triangle
// mesh, which checks every index against the vertices. A scene that reads must write, and what
// it writes must read back and write the same bytes again. Besides crashes, hangs and sanitizer
// reports, nothing is expected: every bad input must give a refusal.

#include "kvoIO/SceneFile.h"
#include "kvoUtil/TrimeshReaderWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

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
    }
}

} // namespace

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
