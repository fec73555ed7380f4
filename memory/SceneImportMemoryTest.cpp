// A scene file of many bodies, each with a box, imported by a model and loaded through the
// loading API: beyond the load of the same model without the import, the load holds a bounded
// number of bytes per byte of the file, whatever the number of bodies. The most is held while
// the assignments are ordered, when these are alive at once (in bytes per byte of the file):
// the document the import makes (some 21) and what the analysis bound in it (4), the symbol tree
// of every attribute of every body (10) and the paths of their assignments (20), and the list of
// those paths (2); the evaluation then lets go of the tree, and of each path as it goes.

#include "HeapPeak.h"
#include "ScratchFolder.h"

#include "kvo/AutoInit.h"
#include "kvo/RigidBody.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Geometry.h"
#include "kvoIO/SceneFile.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "velmora/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The bytes a load of the model may hold beyond the bare load for each byte of the scene file
// (58 when this was written).
constexpr double boundPerFileByte = 60.0;

// A folder holding "scene.kvo", a root assembly of `bodies` bodies on a grid, each with a box
// of its own, and the two models: "Bare.velmora" and "Import.velmora", which imports the scene.
class ImportedScene {
public:
    explicit ImportedScene(std::size_t bodies)
        : m_folder("import-" + std::to_string(bodies))
    {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("scene");
        for (std::size_t i = 0; i < bodies; ++i) {
            kvo::RigidBodyRef body = new kvo::RigidBody(kvo::Name("body" + std::to_string(i)));
            kvoCollide::GeometryRef geometry =
                new kvoCollide::Geometry(new kvoCollide::Box({0.5, 0.25, 0.125}));
            geometry->setName(kvo::Name("box"));
            body->add(geometry.get());
            body->getFrame()->setLocalTranslate(
                {2.0 * static_cast<double>(i % 100), 2.0 * static_cast<double>(i / 100), 0.0});
            assembly->add(body.get());
        }
        std::string error;
        EXPECT_TRUE(kvoIO::writeFile(scenePath(), simulation.get(), assembly.get(), &error))
            << error;
        std::ofstream(m_folder.path() / "Bare.velmora") << "Top is Physics3D.System\n";
        std::ofstream(m_folder.path() / "Import.velmora")
            << "import @\"scene.kvo\"\n\nTop is Physics3D.System:\n    scene is scene\n";
    }
    std::string scenePath() const { return (m_folder.path() / "scene.kvo").string(); }

    // The most the heap held beyond what it held before, while the model of `file` loaded
    // and mapped; the assembly it mapped has `bodies` bodies.
    std::size_t loadPeak(const char* file, std::size_t bodies) const
    {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        const std::size_t before = velmora::Testing::heapInUse();
        velmora::Testing::resetHeapPeak();
        {
            const auto result =
                kvovelmora::load_from_file(simulation.get(), (m_folder.path() / file).string(),
                                           m_folder.path().string(), kvovelmora::OptParams());
            EXPECT_TRUE(result.errors().empty());
            EXPECT_EQ(countBodies(*result.assembly()), bodies);
        }
        return velmora::Testing::heapPeak() - before;
    }

private:
    static std::size_t countBodies(const kvoSDK::Assembly& assembly)
    {
        std::size_t count = assembly.getRigidBodies().size();
        for (const auto& inner : assembly.getAssemblies()) {
            count += countBodies(*inner);
        }
        return count;
    }

    velmora::Testing::ScratchFolder m_folder;
};

TEST(SceneImportMemory, BoundedBytesPerByteOfTheFileBeyondTheBareLoad)
{
    const kvo::AutoInit engine;
    velmora::log::setLevel("error");
    for (const std::size_t bodies : {10'000, 40'000}) {
        SCOPED_TRACE(bodies);
        const ImportedScene scene(bodies);
        const auto fileBytes = fs::file_size(scene.scenePath());
        // The first load reads the built-in bundles, which later loads share.
        scene.loadPeak("Bare.velmora", 0);
        const std::size_t bare = scene.loadPeak("Bare.velmora", 0);
        const auto start = std::chrono::steady_clock::now();
        const std::size_t imported = scene.loadPeak("Import.velmora", bodies);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        const double perByte =
            static_cast<double>(imported - bare) / static_cast<double>(fileBytes);
        std::cout << bodies << " bodies, a file of " << fileBytes << " bytes: the load held "
                  << imported << " bytes, the bare load " << bare << " (" << perByte
                  << " per byte of the file); " << seconds.count() << " s\n";
        EXPECT_LE(perByte, boundPerFileByte);
    }
}

} // namespace
