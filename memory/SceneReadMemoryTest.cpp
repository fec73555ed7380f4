// A scene file's read holds at most 8 bytes per byte of the file beyond what the engine objects it
// builds keep: arrays go into what they are read into as they stream, with no more items held than
// the reader takes; blanks are not kept; sizes are checked against the data before anything is
// allocated. The documents are generated here: hostile ones from the fuzzing and hand-written
// inputs, and large ones as the writer writes them.

#include "HeapPeak.h"

#include "kvo/RigidBody.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/Trimesh.h"
#include "kvoIO/SceneFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using kvoIO::SceneFormat;

// A scene of one body with a box, whose text document the change then makes hostile.
nlohmann::json boxScene()
{
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("root");
    kvo::RigidBodyRef body = new kvo::RigidBody("body");
    body->add(new kvoCollide::Geometry(
        new kvoCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0)));
    assembly->add(body.get());
    return nlohmann::json::parse(*kvoIO::writeScene(*simulation, *assembly, SceneFormat::TEXT));
}

std::string binary(const nlohmann::json& document)
{
    std::string bytes = "KVOSCENE";
    bytes.append("\1\0\0\0", 4);
    nlohmann::json::to_cbor(document, bytes);
    return bytes;
}

// The binary document with the text `marker` (a member's value) replaced by an array of `count`
// items of the one-byte whole number `item`: built as bytes, not as a tree of millions of values.
std::string withArray(std::string bytes, const std::string& marker, std::uint32_t count, char item)
{
    std::string text(1, static_cast<char>(0x60 + marker.size()));
    text += marker;
    std::string array = "\x9a";
    for (int shift = 24; shift >= 0; shift -= 8) {
        array += static_cast<char>((count >> shift) & 0xff);
    }
    array.append(count, item);
    return bytes.replace(bytes.find(text), text.size(), array);
}

// A scene of a triangle mesh of `triangles` triangles (a strip), as the writer writes it.
std::string meshScene(std::size_t triangles, SceneFormat format)
{
    std::vector<kvo::Vec3> vertices;
    std::vector<std::uint32_t> indices;
    for (std::size_t i = 0; i < triangles + 2; ++i) {
        vertices.emplace_back(0.001 * static_cast<double>(i / 2), 0.5 * static_cast<double>(i % 2),
                              1e-7 * static_cast<double>(i));
    }
    for (std::uint32_t i = 0; i < triangles; ++i) {
        indices.insert(indices.end(), {i, i + 1, i + 2});
    }
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("root");
    kvo::RigidBodyRef body = new kvo::RigidBody("body");
    body->add(new kvoCollide::Geometry(
        new kvoCollide::Trimesh(std::move(vertices), std::move(indices), 0)));
    assembly->add(body.get());
    return *kvoIO::writeScene(*simulation, *assembly, format);
}

struct Measured {
    bool read = false;
    std::string error;
    // The most the read held beyond what it left to the objects it built, and what it left.
    std::size_t transient = 0;
    std::size_t kept = 0;
};

Measured measureRead(const std::string& bytes, SceneFormat format)
{
    Measured measured;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly();
    const std::size_t before = velmora::Testing::heapInUse();
    velmora::Testing::resetHeapPeak();
    measured.read = kvoIO::readScene(bytes, format, *simulation, *assembly, &measured.error);
    const std::size_t peak = velmora::Testing::heapPeak();
    const std::size_t after = velmora::Testing::heapInUse();
    measured.kept = after > before ? after - before : 0;
    measured.transient = peak - std::max(after, before);
    return measured;
}

// Besides what grows with the file, a read holds its parser's state and the entries of bounded
// size it reuses.
constexpr std::size_t allowance = std::size_t{1} << 20;

TEST(SceneReadMemory, AtMostEightBytesPerByteBeyondWhatTheEngineKeeps)
{
    struct Case {
        const char* what;
        SceneFormat format;
        std::function<std::string()> bytes;
        bool read;
    };
    const Case cases[] = {
        {"a body's inertia of ten million items", SceneFormat::BINARY,
         [] {
             auto document = boxScene();
             document["bodies"][0]["inertia"] = "INERTIA";
             return withArray(binary(document), "INERTIA", 10'000'000, 1);
         },
         false},
        {"a height field claiming 10^8 samples with no heights", SceneFormat::TEXT,
         [] {
             auto document = boxScene();
             auto& shape = document["shapes"][0];
             shape = {{"parent", nullptr},
                      {"transform", shape["transform"]},
                      {"uuid", shape["uuid"]},
                      {"type", 8},
                      {"resolution", {10000, 10000}},
                      {"size", {1.0, 1.0}},
                      {"heights", nlohmann::json::array()}};
             return document.dump();
         },
         false},
        {"64 MiB of blanks", SceneFormat::TEXT,
         [] {
             const std::string blanks(std::size_t{64} << 20, ' ');
             return blanks + boxScene().dump() + blanks;
         },
         true},
        {"a name of 16 MiB", SceneFormat::BINARY,
         [] {
             auto document = boxScene();
             document["bodies"][0]["name"] = std::string(std::size_t{16} << 20, 'n');
             return binary(document);
         },
         true},
        {"ten million group ids of one byte", SceneFormat::BINARY,
         [] {
             auto document = boxScene();
             document["geometries"][0]["groupIds"] = "GROUPS";
             return withArray(binary(document), "GROUPS", 10'000'000, 7);
         },
         false},
        {"ten million vertices of one byte", SceneFormat::BINARY,
         [] {
             auto document = boxScene();
             document["shapes"][0]["vertices"] = "VERTICES";
             document["shapes"][0]["indices"] = "INDICES";
             return withArray(withArray(binary(document), "VERTICES", 9'999'999, 1), "INDICES",
                              3'000'000, 2);
         },
         true},
        {"a mesh of 300,000 triangles, bytes", SceneFormat::BINARY,
         [] { return meshScene(300'000, SceneFormat::BINARY); }, true},
        {"a mesh of 300,000 triangles, text", SceneFormat::TEXT,
         [] { return meshScene(300'000, SceneFormat::TEXT); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.bytes();
        const auto measured = measureRead(bytes, c.format);
        EXPECT_EQ(measured.read, c.read) << measured.error;
        const double perByte =
            static_cast<double>(measured.transient) / static_cast<double>(bytes.size());
        std::cout << c.what << ": " << bytes.size() << " bytes, held " << measured.transient
                  << " beyond the " << measured.kept << " kept (" << perByte << " per byte)\n";
        EXPECT_LE(measured.transient, 8 * bytes.size() + allowance);
    }
}

} // namespace
