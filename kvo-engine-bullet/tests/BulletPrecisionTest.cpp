// The solver is built for doubles and this library compiles with the flags that say so: a
// mismatch would lay out every solver object differently on each side and corrupt memory.

#include "kvoBullet/BulletBackend.h"
#include "kvoSDK/Simulation.h"

#include <LinearMath/btScalar.h>
#include <gtest/gtest.h>

namespace kvoBullet {
namespace {

TEST(BulletPrecisionTest, SolverScalarsAreDoubles)
{
    static_assert(sizeof(btScalar) == 8);
    EXPECT_EQ(sizeof(btScalar), sizeof(double));
}

TEST(BulletPrecisionTest, OneStepOfAFreeBodyIsItsExactPath)
{
    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly());
    kvo::RigidBodyRef body(new kvo::RigidBody("free"));
    body->getFrame()->setLocalTranslate(kvo::Vec3(1.0, 2.0, 3.0));
    body->setVelocity(kvo::Vec3(0.5, 0.0, 1.0));
    assembly->add(body.get());
    simulation->add(assembly.get());
    simulation->setPhysicsBackend(std::make_shared<BulletBackend>());
    const double h = simulation->getTimeStep();
    simulation->stepForward();
    // The velocity gravity leaves, and the position on the path under it; a float build would
    // be off by about 1e-7.
    const double vz = 1.0 - 9.80665 * h;
    EXPECT_NEAR(body->getVelocity().z, vz, 1e-14);
    EXPECT_NEAR(body->getFrame()->getTranslate().z, 3.0 + (1.0 + vz) / 2.0 * h, 1e-14);
    EXPECT_NEAR(body->getFrame()->getTranslate().x, 1.0 + 0.5 * h, 1e-14);
}

} // namespace
} // namespace kvoBullet
