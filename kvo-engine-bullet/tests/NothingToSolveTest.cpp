// A step whose solve has nothing to act on (no joint rows, no contact points, no dynamic solver
// body of its own) skips its islands and its solve: an articulation swinging clear of everything
// then moves exactly as it does beside a free body, whose flight makes every step solve.

#include "Scene.h"
#include "kvo/Hinge.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

struct ChainCase {
    const char* name;
    // A static ground under the chain's hinge, which the swinging chain lands on.
    bool ground;
    // A velocity motor on the root hinge: rows in the solve at every step.
    bool motor;
    // Hung from a kinematic body at rest, as models hang chains from a body that is not
    // dynamic, rather than from the world.
    bool support;
    double timeStep;
    double seconds;
};

// The bits of every link's frame and velocities after a chain of four aluminium boxes
// 0.4 × 0.05 × 0.05 m, weighed by their shapes and hinged end to end about y from 1 m up, has
// fallen from the horizontal; `beside` adds a free ball 100 m away.
std::vector<std::uint64_t> chainBits(const ChainCase& c, bool beside)
{
    Scene scene;
    scene.simulation->setTimeStep(c.timeStep);
    if (c.ground) {
        scene.ground();
    }
    if (beside) {
        weighByShape(scene.body("ball", new kvoCollide::Sphere(0.1), kvo::Vec3(100, 100, 50)));
    }
    kvo::MaterialRef aluminium(new kvo::Material("aluminium"));
    aluminium->getBulkMaterial()->setDensity(2700.0);
    std::vector<kvo::RigidBody*> links;
    kvo::RigidBody* previous = nullptr;
    if (c.support) {
        previous = scene.body("support", new kvoCollide::Box(kvo::Vec3(0.05, 0.05, 0.05)),
                              kvo::Vec3(-0.2, 0, 1), kvo::RigidBody::KINEMATICS);
    }
    for (int i = 0; i < 4; ++i) {
        kvo::RigidBody* link = scene.body("link", new kvoCollide::Box(kvo::Vec3(0.2, 0.025, 0.025)),
                                          kvo::Vec3(0.4 * i + 0.2, 0, 1));
        link->getGeometries().front()->setMaterial(aluminium.get());
        weighByShape(link);
        auto* hinge =
            new kvo::Hinge(link, frameAt(kvo::Vec3(-0.2, 0, 0), zToY), previous,
                           frameAt(previous ? kvo::Vec3(0.2, 0, 0) : kvo::Vec3(0, 0, 1), zToY));
        if (c.motor && !previous) {
            hinge->getMotor1D()->setEnable(true);
            hinge->getMotor1D()->setSpeed(0.5);
        }
        scene.assembly->add(hinge);
        links.push_back(link);
        previous = link;
    }
    scene.run(c.seconds);
    std::vector<std::uint64_t> bits;
    for (const kvo::RigidBody* link : links) {
        const kvo::Quat q = link->getFrame()->getRotate();
        const kvo::Vec3 v = link->getVelocity();
        const kvo::Vec3 w = link->getAngularVelocity();
        for (double value : {position(link).x, position(link).y, position(link).z, q.x, q.y, q.z,
                             q.w, v.x, v.y, v.z, w.x, w.y, w.z}) {
            bits.push_back(std::bit_cast<std::uint64_t>(value));
        }
    }
    return bits;
}

TEST(NothingToSolveTest, AChainSwingingClearMovesAsItDoesBesideAFreeBody)
{
    const ChainCase cases[] = {
        {"swinging free at 1/60 s", false, false, false, 1.0 / 60.0, 2.0},
        {"swinging free at 1 ms", false, false, false, 0.001, 1.0},
        {"hung from a kinematic body at 1/60 s", false, false, true, 1.0 / 60.0, 2.0},
        // Its contacts come after steps of nothing to solve.
        {"landing on a ground at 1/60 s", true, false, false, 1.0 / 60.0, 2.0},
        {"landing on a ground at 1 ms", true, false, false, 0.001, 1.0},
        {"hung from a kinematic body landing at 1 ms", true, false, true, 0.001, 1.0},
        {"driven at its root at 1/60 s", false, true, false, 1.0 / 60.0, 2.0},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint64_t> alone = chainBits(c, false);
        EXPECT_EQ(alone, chainBits(c, true));
    }
}

} // namespace
} // namespace kvoBullet::test
