// A triangle mesh on a body the solver does not move collides through a tree of its triangles'
// boxes built over the engine mesh's own arrays: at most 300 bytes per triangle held by the
// solver for it. Measured by the C heap the solver's memory comes from, which the sanitizers'
// heap does not report.

#include "kvoBullet/BulletBackend.h"
#include "kvoCollide/Trimesh.h"
#include "kvoSDK/Simulation.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// The bytes the C heap holds.
std::size_t heapHeld()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A grid of `side` by `side` squares, two triangles each, gently rumpled.
kvoCollide::TrimeshRef grid(std::uint32_t side)
{
    std::vector<kvo::Vec3> vertices;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t y = 0; y <= side; ++y) {
        for (std::uint32_t x = 0; x <= side; ++x) {
            vertices.emplace_back(0.1 * x, 0.1 * y, 0.01 * ((x * 7 + y * 13) % 5));
        }
    }
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint32_t a = y * (side + 1) + x;
            indices.insert(indices.end(), {a, a + 1, a + side + 2, a, a + side + 2, a + side + 1});
        }
    }
    return new kvoCollide::Trimesh(std::move(vertices), std::move(indices), 0);
}

// The bytes the solver holds after one step of a static body carrying the mesh.
std::size_t solverBytes(const kvoCollide::TrimeshRef& mesh)
{
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("scene");
    kvo::RigidBodyRef ground = new kvo::RigidBody("ground");
    ground->setMotionControl(kvo::RigidBody::STATIC);
    ground->add(new kvoCollide::Geometry(mesh.get()));
    assembly->add(ground.get());
    simulation->add(assembly.get());
    simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    const std::size_t before = heapHeld();
    simulation->stepForward();
    return heapHeld() - before;
}

// Each triangle more costs at most 300 bytes (the world's own pools come once, at any size), and
// so does each triangle of a large mesh, pools and all.
TEST(TrimeshCollisionMemory, AtMost300BytesPerTriangle)
{
    if (heapHeld() == 0) {
        GTEST_SKIP() << "the C heap reports nothing here (a sanitizer's heap)";
    }
    const auto small = grid(100);
    const auto large = grid(400);
    const std::size_t smallBytes = solverBytes(small);
    const std::size_t largeBytes = solverBytes(large);
    const auto triangles = static_cast<double>(large->getNumTriangles());
    const double perTriangle =
        static_cast<double>(largeBytes - smallBytes) /
        static_cast<double>(large->getNumTriangles() - small->getNumTriangles());
    std::cout << small->getNumTriangles() << " triangles: " << smallBytes << " bytes; "
              << large->getNumTriangles() << " triangles: " << largeBytes << " bytes ("
              << static_cast<double>(largeBytes) / triangles << " per triangle, pools and all); "
              << perTriangle << " bytes per triangle more\n";
    EXPECT_LE(perTriangle, 300.0);
    EXPECT_LE(static_cast<double>(largeBytes) / triangles, 300.0);
}

} // namespace
