// The engine layer: reading triangle meshes from .obj, ASCII STL and binary STL files of
// growing size (bytes per second, beside a memory copy of the same bytes), and filling one
// assembly with N, 4N and 16N bodies that carry a box each, and writing and reading scenes of
// N, 4N and 16N bodies with a box each and a hinge to the previous body (the first to the
// world), plus 10,000 bodies with 10,000 hinges, in both forms (.akvo text, .kvo bytes), and
// chains of N frames built from their top down, as nested assemblies are read. All fit their
// growth to O(N).
//
// A scene is written as a caller writes it, as a file (writeScene: kvoIO::writeFile into a
// folder of the run in memory, which hands the document to the file block by block), and as one string
// in memory (writeSceneString: kvoIO::writeScene). The string of a large scene is above the
// heap's largest mapping threshold, so each call maps fresh memory for it and faults it in page
// by page while smaller ones reuse warm heap: that string grows faster than the scene, the file
// does not. Scenes are read from a document in memory (kvoIO::readScene).

#include "kvo/Frame.h"
#include "kvo/Hinge.h"
#include "kvo/RigidBody.h"
#include "kvo/UuidGenerator.h"
#include "kvoCollide/Box.h"
#include "kvoIO/SceneFile.h"
#include "kvoSDK/Assembly.h"
#include "kvoUtil/TrimeshReaderWriter.h"

#include "Minimum.h"
#include "SteadyHeap.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class MeshFormat { obj, asciiStl, binaryStl };

// A square grid of side x side vertices, two triangles per cell, in the given file format.
std::string gridMesh(std::size_t side, MeshFormat format)
{
    const auto vertex = [side](std::size_t i) {
        return kvo::Vec3(static_cast<double>(i % side) * 0.013,
                         static_cast<double>(i / side) * 0.017, static_cast<double>(i % 7) * 0.1);
    };
    std::string text = format == MeshFormat::binaryStl ? std::string(80, ' ') : "";
    const std::size_t cells = (side - 1) * (side - 1);
    if (format == MeshFormat::binaryStl) {
        const auto count = static_cast<std::uint32_t>(2 * cells);
        text.append(reinterpret_cast<const char*>(&count), 4);
    } else if (format == MeshFormat::asciiStl) {
        text += "solid grid\n";
    } else {
        for (std::size_t i = 0; i < side * side; ++i) {
            const auto v = vertex(i);
            text += "v " + std::to_string(v.x) + " " + std::to_string(v.y) + " " +
                    std::to_string(v.z) + "\n";
        }
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::size_t corner = cell / (side - 1) * side + cell % (side - 1);
        const std::size_t triangles[2][3] = {{corner, corner + 1, corner + side + 1},
                                             {corner, corner + side + 1, corner + side}};
        for (const auto& triangle : triangles) {
            if (format == MeshFormat::obj) {
                text += "f " + std::to_string(triangle[0] + 1) + " " +
                        std::to_string(triangle[1] + 1) + " " + std::to_string(triangle[2] + 1) +
                        "\n";
                continue;
            }
            if (format == MeshFormat::asciiStl) {
                text += " facet normal 0 0 1\n  outer loop\n";
            } else {
                text.append(12, '\0');
            }
            for (const auto index : triangle) {
                const auto v = vertex(index);
                if (format == MeshFormat::asciiStl) {
                    text += "   vertex " + std::to_string(v.x) + " " + std::to_string(v.y) + " " +
                            std::to_string(v.z) + "\n";
                } else {
                    for (const double c : {v.x, v.y, v.z}) {
                        const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(c));
                        text.append(reinterpret_cast<const char*>(&bits), 4);
                    }
                }
            }
            if (format == MeshFormat::asciiStl) {
                text += "  endloop\n endfacet\n";
            } else {
                text.append(2, '\0');
            }
        }
    }
    if (format == MeshFormat::asciiStl) {
        text += "endsolid grid\n";
    }
    return text;
}

// A folder for the files of one run in `base`, removed at its end.
struct RunFolder {
    fs::path path;
    explicit RunFolder(const fs::path& base)
        : path(base / ("kvo-engine-benchmark-" + kvo::UuidGenerator::generate().str()))
    {
        fs::create_directories(path);
    }
    ~RunFolder() { fs::remove_all(path); }
};

const RunFolder& meshFolder()
{
    static const RunFolder folder(fs::temp_directory_path());
    return folder;
}

// The scene files are written into memory (/dev/shm) where there is such a folder, so that the
// disk's writeback, which other work on the machine shares, is not measured.
const RunFolder& sceneFolder()
{
    std::error_code code;
    static const RunFolder folder(fs::is_directory("/dev/shm", code) ? fs::path("/dev/shm")
                                                                     : fs::temp_directory_path());
    return folder;
}

// The mesh file of a grid, written once per run.
const fs::path& meshFile(std::size_t side, MeshFormat format)
{
    const auto& folder = meshFolder();
    static std::map<std::pair<std::size_t, MeshFormat>, fs::path> files;
    auto& path = files[{side, format}];
    if (path.empty()) {
        const char* extension = format == MeshFormat::obj ? ".obj" : ".stl";
        path = folder.path / ("grid-" + std::to_string(side) + "-" +
                              std::to_string(static_cast<int>(format)) + extension);
        std::ofstream(path, std::ios::binary) << gridMesh(side, format);
    }
    return path;
}

void readMesh(benchmark::State& state, MeshFormat format)
{
    const auto side = static_cast<std::size_t>(state.range(0));
    const auto& path = meshFile(side, format);
    for (auto _ : state) {
        auto mesh = kvoUtil::TrimeshReaderWriter::createTrimesh(path.string(), 64);
        if (!mesh) {
            state.SkipWithError("mesh refused");
            break;
        }
        benchmark::DoNotOptimize(mesh);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
    state.SetComplexityN(static_cast<std::int64_t>(fs::file_size(path)));
}

// A memory copy of as many bytes as the mesh file holds: the yardstick of the readers.
void copyMeshBytes(benchmark::State& state, MeshFormat format)
{
    const auto bytes = gridMesh(static_cast<std::size_t>(state.range(0)), format);
    std::string target(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.SetComplexityN(static_cast<std::int64_t>(bytes.size()));
}

// Grid sides whose triangle counts grow as N, 4N and 16N.
void meshSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int side : {33, 65, 129}) {
        benchmark->Arg(side);
    }
    benchmark->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

// N bodies with a box geometry each, added to one assembly.
void bodiesWithBoxes(benchmark::State& state)
{
    const auto count = state.range(0);
    for (auto _ : state) {
        kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly("bodies"));
        for (std::int64_t i = 0; i < count; ++i) {
            kvo::RigidBodyRef body(new kvo::RigidBody("body"));
            kvoCollide::GeometryRef geometry(
                new kvoCollide::Geometry(new kvoCollide::Box({1, 1, 1})));
            body->add(geometry.get(), false);
            assembly->add(body.get());
        }
        benchmark::DoNotOptimize(assembly);
    }
    state.SetComplexityN(count);
}

// A chain of N frames built from its top down, as a scene file's reader builds nested
// assemblies: each new frame takes the one before as its parent. Let go of from its deepest
// frame up.
void frameChain(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<kvo::FrameRef> frames;
    frames.reserve(count);
    for (auto _ : state) {
        frames.emplace_back(new kvo::Frame());
        for (std::size_t i = 1; i < count; ++i) {
            frames.emplace_back(new kvo::Frame());
            frames[i]->setParent(frames[i - 1].get());
        }
        state.PauseTiming();
        while (!frames.empty()) {
            frames.pop_back();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// N bodies with a box each and N hinges, each to the previous body (the first to the world).
kvoSDK::AssemblyRef hingeChain(std::int64_t count)
{
    kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly("chain"));
    kvo::RigidBody* previous = nullptr;
    for (std::int64_t i = 0; i < count; ++i) {
        kvo::RigidBodyRef body(new kvo::RigidBody("link"));
        body->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {static_cast<double>(i), 0, 0}));
        body->add(new kvoCollide::Geometry(new kvoCollide::Box({0.4, 0.1, 0.1})), false);
        assembly->add(body.get());
        assembly->add(new kvo::Hinge(previous, nullptr, body.get(), nullptr));
        previous = body.get();
    }
    return assembly;
}

void writeScene(benchmark::State& state, kvoIO::SceneFormat format)
{
    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    const auto assembly = hingeChain(state.range(0));
    const auto path =
        (sceneFolder().path / (format == kvoIO::SceneFormat::TEXT ? "chain.akvo" : "chain.kvo"))
            .string();
    for (auto _ : state) {
        if (!kvoIO::writeFile(path, simulation.get(), assembly.get())) {
            state.SkipWithError("the scene file was not written");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    state.SetComplexityN(state.range(0));
}

void writeSceneString(benchmark::State& state, kvoIO::SceneFormat format)
{
    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    const auto assembly = hingeChain(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto written = kvoIO::writeScene(*simulation, *assembly, format);
        bytes = written->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetComplexityN(state.range(0));
}

void readScene(benchmark::State& state, kvoIO::SceneFormat format)
{
    kvoSDK::SimulationRef source(new kvoSDK::Simulation());
    const auto document = *kvoIO::writeScene(*source, *hingeChain(state.range(0)), format);
    for (auto _ : state) {
        kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
        kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly());
        if (!kvoIO::readScene(document, format, *simulation, *assembly)) {
            state.SkipWithError("the scene does not read back");
        }
        benchmark::DoNotOptimize(assembly);
    }
    state.SetComplexityN(state.range(0));
}

void sceneSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(1000)->Arg(4000)->Arg(16000)->Arg(10000);
    benchmark->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
    velmora::benchmarks::reportMinimum(benchmark);
}

} // namespace

BENCHMARK_CAPTURE(writeScene, akvo, kvoIO::SceneFormat::TEXT)->Apply(sceneSizes);
BENCHMARK_CAPTURE(readScene, akvo, kvoIO::SceneFormat::TEXT)->Apply(sceneSizes);
BENCHMARK_CAPTURE(writeScene, kvo, kvoIO::SceneFormat::BINARY)->Apply(sceneSizes);
BENCHMARK_CAPTURE(readScene, kvo, kvoIO::SceneFormat::BINARY)->Apply(sceneSizes);
BENCHMARK_CAPTURE(writeSceneString, akvo, kvoIO::SceneFormat::TEXT)->Apply(sceneSizes);
BENCHMARK_CAPTURE(writeSceneString, kvo, kvoIO::SceneFormat::BINARY)->Apply(sceneSizes);
BENCHMARK_CAPTURE(readMesh, obj, MeshFormat::obj)->Apply(meshSizes);
BENCHMARK_CAPTURE(copyMeshBytes, obj, MeshFormat::obj)->Apply(meshSizes);
BENCHMARK_CAPTURE(readMesh, asciiStl, MeshFormat::asciiStl)->Apply(meshSizes);
BENCHMARK_CAPTURE(copyMeshBytes, asciiStl, MeshFormat::asciiStl)->Apply(meshSizes);
BENCHMARK_CAPTURE(readMesh, binaryStl, MeshFormat::binaryStl)->Apply(meshSizes);
BENCHMARK_CAPTURE(copyMeshBytes, binaryStl, MeshFormat::binaryStl)->Apply(meshSizes);
BENCHMARK(frameChain)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(400000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bodiesWithBoxes)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return velmora::benchmarks::runInSteadyHeap(argc, argv);
}
