// Mapped bodies weigh what their shapes say: what the model leaves to the engine comes from the
// geometries (their materials' densities, those switched out of the mass left out, placed by the
// parallel-axis rule), and a pendulum so weighed swings with its closed-form period.

#include "MapperFixture.h"
#include "kvoBullet/BulletBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

class GeneratedMassTest : public test::MapperFixture {};

constexpr double leadDensity = 11340.0;
// The full mask stands for a body whose mass, centre and inertia all come from its shapes; a case
// below clears the bit of the value its model sets itself.
constexpr std::uint32_t everything =
    kvo::MassProperties::MASS | kvo::MassProperties::CM_OFFSET | kvo::MassProperties::INERTIA;

TEST_F(GeneratedMassTest, MappedBodiesWeighWhatTheirShapesSay)
{
    // Each body isolates one rule: defaults alone, a dense block off the origin beside a huge
    // sphere kept out of the mass, a mass set by the model, and a tensor set by the model. Were
    // the sphere of radius 10 counted, it would swamp the block.
    const auto root = scenes.load(R"(const Lead is Physics.Charges.LinearElasticMaterial:
    density: 11340

Scene is Physics3D.System:
    plain is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
    lead is Physics3D.Bodies.RigidBody:
        block is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz(0.1, 0.2, 0.3)
            material: Lead
            local_transform.position: Math.Vec3.from_xyz(0, 0, 1)
        ghost is Physics3D.Charges.Sphere:
            radius: 10
            include_in_mass_properties: false
    heavy is Physics3D.Bodies.RigidBody:
        inertia.mass: 2000
        hull is Physics3D.Charges.Box
    spun is Physics3D.Bodies.RigidBody:
        inertia.tensor: Math.Matrix3x3.diag(1, 2, 3)
        hull is Physics3D.Charges.Box
)");
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    // 11340 * 0.006 = 68.04, the whole mass of the lead body.
    const double block = leadDensity * 0.1 * 0.2 * 0.3;
    // A solid box has m (a² + b²) / 12 about each axis; for a mass of 1000 and unit edges that is
    // 1000 * 2 / 12.
    const double unitBox = 1000.0 / 6.0;
    // The lead tensor is taken about the body's own centre of mass, so the block's offset of 1
    // along z appears in the centre and not in the tensor. For the heavy body the set mass of 2000
    // is twice what the shape gives, so the generated tensor doubles with it.
    const struct {
        const char* body;
        double mass;
        kvo::Vec3 centre;
        kvo::Matrix3x3 tensor;
        std::uint32_t generated;
    } cases[] = {
        {"plain", 1000.0, {}, kvo::Matrix3x3::diagonal(unitBox, unitBox, unitBox), everything},
        {"lead",
         block,
         {0, 0, 1},
         kvo::Matrix3x3::diagonal(block * (0.04 + 0.09) / 12, block * (0.01 + 0.09) / 12,
                                  block * (0.01 + 0.04) / 12),
         everything},
        {"heavy",
         2000.0,
         {},
         kvo::Matrix3x3::diagonal(2 * unitBox, 2 * unitBox, 2 * unitBox),
         everything & ~kvo::MassProperties::MASS},
        {"spun",
         1000.0,
         {},
         kvo::Matrix3x3::diagonal(1, 2, 3),
         everything & ~kvo::MassProperties::INERTIA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto* body = assembly->getRigidBody(kvo::Name(c.body));
        ASSERT_NE(body, nullptr);
        const auto& properties = *body->getMassProperties();
        EXPECT_NEAR(properties.getMass(), c.mass, 1e-12 * c.mass);
        const kvo::Vec3& centre = body->getCmFrame()->getLocalTranslate();
        EXPECT_NEAR(centre.x, c.centre.x, 1e-12);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-12);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-12);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // The tolerance is scaled by a diagonal entry because the expected off-diagonal
                // entries are zero and could not carry a relative one.
                EXPECT_NEAR(properties.getInertiaTensor()(row, column), c.tensor(row, column),
                            1e-12 * c.tensor(2, 2));
            }
        }
        EXPECT_EQ(properties.getGeneratedMask(), c.generated);
    }
}

// A lead block hung by a massless rod from a static body's hinge: its small-angle period is
// 2π √(I / (m g d)), I about the hinge axis, from the block's generated mass and tensor.
TEST_F(GeneratedMassTest, APendulumSwingsWithThePeriodOfItsGeneratedMass)
{
    // These two repeat numbers in the model text, the height of the bob's connector and the edges
    // of its block; a change there has to be made here too.
    const double d = 0.5;
    const double edge = 0.2;
    const auto root = scenes.load(R"(const Lead is Physics.Charges.LinearElasticMaterial:
    density: 11340

Pendulum is Physics3D.System:
    stand is Physics3D.Bodies.RigidBody:
        is_dynamic: false
        foot is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz(0.05, 0.05, 0.05)
            enable_collisions: false
        axle is Physics3D.Charges.MateConnector:
            main_axis: Math.Vec3.Y_AXIS()
    bob is Physics3D.Bodies.RigidBody:
        block is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz(0.2, 0.2, 0.2)
            material: Lead
        rod is Physics3D.Charges.Cylinder:
            radius: 0.01
            height: 0.5
            include_in_mass_properties: false
            enable_collisions: false
        top is Physics3D.Charges.MateConnector:
            position: Math.Vec3.from_xyz(0, 0, 0.5)
            main_axis: Math.Vec3.Y_AXIS()
    swing is Physics3D.Interactions.Hinge:
        charges: [stand.axle, bob.top]
        initial_angle: 0.05
)");
    const auto assembly = mapper.mapObject(root);
    ASSERT_EQ(errors(), std::vector<std::string>{});
    simulation->add(assembly.get());
    simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    simulation->setTimeStep(1.0 / 240.0);
    const auto* bob = assembly->getRigidBody(kvo::Name("bob"));
    ASSERT_NE(bob, nullptr);
    // Zero when the bob hangs straight below the origin, where the hinge sits, and positive
    // towards +x.
    const auto angle = [bob] {
        const kvo::Vec3 p = bob->getFrame()->getTranslate();
        return std::atan2(p.x, -p.z);
    };
    // Times the swing crosses the vertical going the same way.
    std::vector<double> crossings;
    double previous = angle();
    while (crossings.size() < 4) {
        simulation->stepForward();
        const double now = angle();
        // Accepts the change from positive to not positive alone, so there is one crossing per
        // full swing and not two.
        if ((previous > 0.0) != (now > 0.0) && previous > now) {
            const double h = simulation->getTimeStep();
            // Interpolates linearly back from the end of the step. With 0.002 before and -0.001
            // now, the fraction is -0.001 / -0.003, so the crossing lies a third of a step ago.
            crossings.push_back(simulation->getTimeStamp() - h * now / (now - previous));
        }
        previous = now;
        // Ends the loop with a failure if the bob never swings through often enough; the bound is
        // in simulated seconds.
        ASSERT_LT(simulation->getTimeStamp(), 30.0);
    }
    // Four crossings enclose three periods.
    const double period = (crossings.back() - crossings.front()) / 3.0;
    const double m = leadDensity * edge * edge * edge;
    // The block's own inertia plus the parallel-axis term m d². With these numbers the period is
    // about 1.438 s; a point mass at the same distance would give about 1.419 s, which is 1.3%
    // less and so outside the 1% tolerance.
    const double inertia = m * 2 * edge * edge / 12 + m * d * d;
    const double g = 9.80665;
    const double closedForm = 2.0 * std::numbers::pi * std::sqrt(inertia / (m * g * d));
    EXPECT_NEAR(period, closedForm, 0.01 * closedForm);
}

} // namespace
} // namespace kvovelmora
