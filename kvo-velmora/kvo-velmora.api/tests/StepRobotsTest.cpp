// The public robot descriptions (Debian's dart-doc) loaded through load_from_file and stepped
// by the physics backend under gravity: the arms fall from their upright poses about their
// fixed bases onto their joints' stops. No body's frame or velocity turns non-finite, and every
// joint stays within its range: the KR5's, among them two wider than a turn, and the WAM's, whose
// light wrist the heavy arm swings into its stops. Nothing in them damps but those stops, so the
// arms never gain energy.

#include "kvovelmora/KvoVelmoraApi.h"

#include "ApiFixture.h"
#include "PublicRobots.h"
#include "kvo/Constraint1DOF.h"
#include "kvo/RangeController.h"
#include "kvoBullet/BulletBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// A joint's attachment frame in world terms.
kvo::AffineMatrix4x4 attachmentInWorld(const kvo::Attachment& attachment)
{
    const kvo::RigidBody* body = attachment.getRigidBody();
    return body ? attachment.getFrame()->getLocalMatrix() * body->getFrame()->getMatrix()
                : attachment.getFrame()->getMatrix();
}

// The free coordinate of a hinge or prismatic: the first attachment frame measured against the
// second, about or along its main axis (an angle in (-π, π]).
double coordinate(const kvo::Constraint1DOF& joint)
{
    const kvo::AttachmentPair& pair = *joint.getAttachmentPair();
    const kvo::AffineMatrix4x4 relative = attachmentInWorld(*pair.getAttachment(0)) *
                                          attachmentInWorld(*pair.getAttachment(1)).inverse();
    if (joint.getRange1D()->getDof().kind == kvo::Dof::TRANSLATIONAL) {
        return relative.getTranslate().z;
    }
    const kvo::Quat q = relative.getRotate();
    return std::remainder(2.0 * std::atan2(q.z, q.w), 2.0 * std::numbers::pi);
}

// A joint's coordinate followed from step to step, so that an angle past a half turn keeps its
// turns. Named by its assembly, as a robot joint's mate is.
struct TrackedJoint {
    std::string name;
    const kvo::Constraint1DOF* joint;
    double value;

    void update()
    {
        double next = coordinate(*joint);
        if (joint->getRange1D()->getDof().kind == kvo::Dof::ROTATIONAL) {
            next = value + std::remainder(next - value, 2.0 * std::numbers::pi);
        }
        value = next;
    }
};

// The bodies of an assembly and of the assemblies in it, and their hinges and prismatics that
// have a range.
void collect(const kvoSDK::Assembly& assembly, std::vector<const kvo::RigidBody*>& bodies,
             std::vector<TrackedJoint>& joints)
{
    for (const auto& body : assembly.getRigidBodies()) {
        bodies.push_back(body.get());
    }
    for (const auto& constraint : assembly.getConstraints()) {
        const auto* joint = dynamic_cast<const kvo::Constraint1DOF*>(constraint.get());
        if (joint && joint->getRange1D()->getEnable()) {
            joints.push_back({assembly.getName().str() + "." + joint->getName().str(), joint,
                              coordinate(*joint)});
        }
    }
    for (const auto& child : assembly.getAssemblies()) {
        collect(*child, bodies, joints);
    }
}

bool finite(const kvo::RigidBody& body)
{
    return body.getFrame()->getTranslate().isFinite() &&
           std::isfinite(body.getFrame()->getRotate().x) &&
           std::isfinite(body.getFrame()->getRotate().y) &&
           std::isfinite(body.getFrame()->getRotate().z) &&
           std::isfinite(body.getFrame()->getRotate().w) && body.getVelocity().isFinite() &&
           body.getAngularVelocity().isFinite();
}

// The mechanical energy of the dynamic bodies: kinetic, of their centres of mass and of their
// turn, and potential, in the simulation's gravity.
double energy(const kvoSDK::Simulation& simulation,
              const std::vector<const kvo::RigidBody*>& bodies)
{
    const kvo::Vec3 g = simulation.getUniformGravity();
    double sum = 0.0;
    for (const kvo::RigidBody* body : bodies) {
        if (body->getMotionControl() != kvo::RigidBody::DYNAMICS) {
            continue;
        }
        const kvo::MassProperties& properties = *body->getMassProperties();
        const double m = properties.getMass();
        const kvo::AffineMatrix4x4 cm =
            body->getCmFrame()->getLocalMatrix() * body->getFrame()->getMatrix();
        // The angular velocity along the centre-of-mass frame's axes (the rotation's rows).
        const kvo::Matrix3x3 axes = cm.getRotationMatrix();
        const kvo::Vec3 w = body->getAngularVelocity();
        double local[3];
        for (int i = 0; i < 3; ++i) {
            local[i] = axes(i, 0) * w.x + axes(i, 1) * w.y + axes(i, 2) * w.z;
        }
        double turning = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                turning += local[i] * properties.getInertiaTensor()(i, j) * local[j];
            }
        }
        const kvo::Vec3 v = body->getVelocity();
        const kvo::Vec3 c = cm.getTranslate();
        sum += 0.5 * m * (v.x * v.x + v.y * v.y + v.z * v.z) + 0.5 * turning -
               m * (g.x * c.x + g.y * c.y + g.z * c.z);
    }
    return sum;
}

class StepRobotsTest : public test::ApiTest {
protected:
    // The robot of the description loaded into a simulation stepped by the physics backend,
    // with its bodies and ranged joints.
    struct Loaded {
        kvoSDK::SimulationRef simulation{new kvoSDK::Simulation()};
        std::optional<Result> result;
        std::vector<const kvo::RigidBody*> bodies;
        std::vector<TrackedJoint> joints;
    };

    void load(const char* urdf, Loaded& loaded)
    {
        const auto robot = std::find_if(test::publicRobots().begin(), test::publicRobots().end(),
                                        [urdf](const auto& r) { return r.urdf == urdf; });
        ASSERT_NE(robot, test::publicRobots().end());
        loaded.simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        printedBy([&] {
            loaded.result.emplace(load_from_file(
                loaded.simulation.get(),
                modelFile(test::publicRobotScene(*robot), {"Physics3D", "Robotics", "Urdf"}),
                bundlePath()));
        });
        ASSERT_EQ(get_error_strings(loaded.result->errors()), std::vector<std::string>{});
        loaded.simulation->add(loaded.result->assembly().get());
        collect(*loaded.result->assembly(), loaded.bodies, loaded.joints);
        ASSERT_GE(loaded.joints.size(), 6u);
    }
};

TEST_F(StepRobotsTest, PublicRobotsStepWithFiniteFramesWithinTheirRanges)
{
    const double seconds = 2.0;
    const double slack = 0.01;
    for (const char* urdf : {"urdf/KR5/KR5 sixx R650.urdf", "urdf/wam/wam.urdf"}) {
        SCOPED_TRACE(urdf);
        Loaded loaded;
        ASSERT_NO_FATAL_FAILURE(load(urdf, loaded));
        kvoSDK::Simulation* stepped = loaded.simulation.get();
        std::vector<const kvo::RigidBody*>& bodies = loaded.bodies;
        std::vector<TrackedJoint>& joints = loaded.joints;

        const long steps = std::lround(seconds / stepped->getTimeStep());
        // The farthest each joint went beyond its range.
        std::map<std::string, double> worst;
        for (long step = 0; step < steps; ++step) {
            stepped->stepForward();
            for (const kvo::RigidBody* body : bodies) {
                ASSERT_TRUE(finite(*body)) << body->getName().str() << " at step " << step;
            }
            for (TrackedJoint& tracked : joints) {
                tracked.update();
                const kvo::RangeReal range = tracked.joint->getRange1D()->getRange();
                const double beyond =
                    std::max(range.lower - tracked.value, tracked.value - range.upper);
                double& recorded = worst[tracked.name];
                recorded = std::max(recorded, beyond);
            }
        }
        for (const auto& [name, beyond] : worst) {
            EXPECT_LE(beyond, slack) << name;
        }
    }
}

TEST_F(StepRobotsTest, PublicRobotsHangingUnderGravityNeverGainEnergy)
{
    // Nothing damps the arms but their joints' stops, which take energy as the links reach
    // them; the links' free motion keeps it.
    for (const char* urdf : {"urdf/KR5/KR5 sixx R650.urdf", "urdf/wam/wam.urdf"}) {
        SCOPED_TRACE(urdf);
        Loaded loaded;
        ASSERT_NO_FATAL_FAILURE(load(urdf, loaded));
        const double start = energy(*loaded.simulation, loaded.bodies);
        double highest = start;
        const long steps = std::lround(5.0 / loaded.simulation->getTimeStep());
        for (long step = 0; step < steps; ++step) {
            loaded.simulation->stepForward();
            highest = std::max(highest, energy(*loaded.simulation, loaded.bodies));
        }
        EXPECT_LT(highest - start, 0.01);
        EXPECT_LT(energy(*loaded.simulation, loaded.bodies), start - 1.0);
    }
}

} // namespace
} // namespace kvovelmora
