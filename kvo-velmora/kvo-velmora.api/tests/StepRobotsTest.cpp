// The public robot descriptions (Debian's dart-doc) loaded through load_from_file and stepped
// by the physics backend under gravity: the arms fall from their upright poses about their
// fixed bases onto their joints' stops. No body's frame or velocity turns non-finite, and the
// KR5's joints stay within their ranges, among them two wider than a turn. The WAM's light
// wrist, swung by the heavy arm into its stops, still leaves its range (see the README).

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

class StepRobotsTest : public test::ApiTest {};

TEST_F(StepRobotsTest, PublicRobotsStepWithFiniteFramesAndTheKr5WithinItsRanges)
{
    const double seconds = 2.0;
    const double slack = 0.01;
    struct Case {
        const char* urdf;
        bool withinRanges;
    };
    for (const Case& c :
         {Case{"urdf/KR5/KR5 sixx R650.urdf", true}, Case{"urdf/wam/wam.urdf", false}}) {
        SCOPED_TRACE(c.urdf);
        const auto robot = std::find_if(test::publicRobots().begin(), test::publicRobots().end(),
                                        [&c](const auto& r) { return r.urdf == c.urdf; });
        ASSERT_NE(robot, test::publicRobots().end());
        kvoSDK::SimulationRef stepped(new kvoSDK::Simulation());
        stepped->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        std::optional<Result> result;
        printedBy([&] {
            result.emplace(load_from_file(
                stepped.get(),
                modelFile(test::publicRobotScene(*robot), {"Physics3D", "Robotics", "Urdf"}),
                bundlePath()));
        });
        ASSERT_EQ(get_error_strings(result->errors()), std::vector<std::string>{});
        stepped->add(result->assembly().get());

        std::vector<const kvo::RigidBody*> bodies;
        std::vector<TrackedJoint> joints;
        collect(*result->assembly(), bodies, joints);
        ASSERT_GE(joints.size(), 6u);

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
            if (c.withinRanges) {
                EXPECT_LE(beyond, slack) << name;
            }
        }
    }
}

} // namespace
} // namespace kvovelmora
