// The lookups of the signal listeners: the controllers' map by the names of their engine paths, engine
// objects along the path of like-named systems, the drive-train connectors by name, and the
// outputs a scene declares, in the order they are sent.

#include "kvovelmora/ListenerLookups.h"

#include "SignalSupport.h"

#include "kvo/CylindricalJoint.h"
#include "kvo/LockController.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/Gear.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvovelmora {
namespace {

using test::HandBuiltEngine;
using test::jointAt;

// The two-arm fixture mapped into an engine.
class TwoArmsLookupTest : public test::ApiTest {
protected:
    std::shared_ptr<velmora::Core::Object> member(const std::string& path) const
    {
        return arms.member(path);
    }

    test::LoadedFixture arms{testing::twoArmsFixture, bundlePath()};
    const Result* result = &arms.result;
};

class MotorPlacementsLookupTest : public test::ApiTest {};

class DottedNamesLookupTest : public test::ApiTest {};

// The mapper names controllers by their interactions' engine paths ("sub.m"); the map holds the
// enabled, named ones of every joint of every sub-assembly by name, wherever each hangs.
TEST(ListenerLookupsTest, TheMapHoldsEnabledNamedControllersByNameTheSubAssembliesFirst)
{
    HandBuiltEngine engine("Scene");
    kvo::Hinge& hinge = engine.joint();
    hinge.getMotor1D()->setEnable(true);
    hinge.getMotor1D()->setName("m");
    hinge.getRange1D()->setEnable(true); // unnamed: not entered
    engine.controller<kvo::LockController>("later")->setEnable(false);
    kvo::TargetSpeedController* second = engine.controller<kvo::TargetSpeedController>("sub.m");

    HandBuiltEngine sub("sub", false);
    HandBuiltEngine deep("deep", false);
    kvo::RangeController* subM = sub.controller<kvo::RangeController>("sub.m");
    kvo::RangeController* deepM = deep.controller<kvo::RangeController>("sub.deep.m");
    sub.assembly->add(deep.assembly.get());
    engine.assembly->add(sub.assembly.get());

    kvo::ref_ptr<kvo::CylindricalJoint> cylinder(
        new kvo::CylindricalJoint(nullptr, nullptr, nullptr, nullptr));
    cylinder->getMotor1D(0)->setEnable(true);
    cylinder->getMotor1D(0)->setName("slide");
    cylinder->getLock1D(1)->setEnable(true);
    cylinder->getLock1D(1)->setName("sub.deep.turn");
    deep.assembly->add(cylinder.get());

    const SecondaryConstraintMap map = getNamedSecondaryConstraints(engine.assembly.get());
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map.named("m"), hinge.getMotor1D());
    EXPECT_EQ(map.named("sub.deep.m"), deepM);
    // A controller is found by its name in whichever assembly it hangs.
    EXPECT_EQ(map.named("slide"), cylinder->getMotor1D(0));
    EXPECT_EQ(map.named("sub.deep.turn"), cylinder->getLock1D(1));
    // Of two of one name, the sub-assembly's comes first.
    EXPECT_EQ(map.named("sub.m"), subM);
    EXPECT_NE(map.named("sub.m"), second);
    EXPECT_EQ(map.named("later"), nullptr);
    EXPECT_EQ(map.named("deep.m"), nullptr);

    // Listing the joints' controllers made none of those nobody asked for.
    int listed = 0;
    hinge.forEachBuiltInController([&listed](kvo::ElementaryConstraint&) { ++listed; });
    EXPECT_EQ(listed, 2);

    // The map is fixed when built: a controller enabled later stays out of it.
    hinge.getSecondaryConstraint(kvo::Name("later"))->setEnable(true);
    EXPECT_EQ(map.named("later"), nullptr);
    EXPECT_NE(getNamedSecondaryConstraints(engine.assembly.get()).named("later"), nullptr);

    EXPECT_TRUE(getNamedSecondaryConstraints(nullptr).empty());
    EXPECT_TRUE(getNamedSecondaryConstraints(HandBuiltEngine("empty").assembly.get()).empty());
}

// The connector of an interaction is the first of its engine name; asked for a kind, the first
// of the name answers, null when it is another kind, without looking further or a message.
TEST(ListenerLookupsTest, ConnectorsAreFoundByTheFirstOfTheName)
{
    const test::EvaluatedModel& rig = test::signalRig();
    HandBuiltEngine engine("Rig");
    engine.part<kvoDriveTrain::DryClutch>("other");
    auto* gear = engine.part<kvoDriveTrain::Gear>("clutch");
    engine.part<kvoDriveTrain::DryClutch>("clutch");
    const auto connectors = engine.powerLine->getConnectors();

    velmora::log::LogCapture capture(spdlog::level::warn);
    EXPECT_EQ(getKvoDriveTrainConnector(connectors, rig.member("clutch")).get(), gear);
    EXPECT_EQ(
        getSpecificKvoDriveTrainConnector<kvoDriveTrain::Gear>(connectors, rig.member("clutch"))
            .get(),
        gear);
    EXPECT_EQ(getSpecificKvoDriveTrainConnector<kvoDriveTrain::DryClutch>(connectors,
                                                                          rig.member("clutch")),
              nullptr);
    EXPECT_TRUE(capture.texts().empty());

    EXPECT_EQ(getKvoDriveTrainConnector(connectors, rig.member("gear")), nullptr);
    EXPECT_EQ(getSpecificKvoDriveTrainConnector<kvoDriveTrain::Gear>(connectors, nullptr), nullptr);
    EXPECT_EQ(capture.texts(),
              (std::vector<std::string>{
                  "No kvo power line connector mapped from interaction name: Rig.gear",
                  "No kvo power line connector mapped from interaction name: null"}));
}

// The outputs in the order they are sent: a sub-system's completely first, then those held by
// the system's interactions, by its bodies, and its own.
TEST(ListenerLookupsTest, OutputsComeInSendingOrder)
{
    const test::EvaluatedModel scene("Probe is Physics3D.Bodies.RigidBody:\n"
                                     "    extra is Physics.Signals.AngleOutput\n"
                                     "Inner is Physics3D.System:\n"
                                     "    probe is Probe\n"
                                     "    note is Physics.Signals.AngleOutput\n"
                                     "Scene is Physics3D.System:\n"
                                     "    inner is Inner\n"
                                     "    hinge is Physics3D.Interactions.Hinge\n"
                                     "    own is Physics.Signals.AngleOutput:\n"
                                     "        source: hinge\n"
                                     "    last is Physics.Signals.AngleOutput\n",
                                     "Scene");
    std::vector<std::string> names;
    for (const auto& output : getOutputs(scene.root())) {
        names.push_back(output->getName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         // The sub-system's body (its declared outputs, then the model's own),
                         "Scene.inner.probe.angular_velocity_world_output",
                         "Scene.inner.probe.linear_velocity_world_output",
                         "Scene.inner.probe.position_output", "Scene.inner.probe.rpy_output",
                         "Scene.inner.probe.extra",
                         // then the sub-system's own,
                         "Scene.inner.note",
                         // the interactions' of the scene,
                         "Scene.hinge.angle_output", "Scene.hinge.angular_velocity_output",
                         "Scene.hinge.interaction_enabled_output",
                         // and the scene's own.
                         "Scene.own", "Scene.last"}));
    EXPECT_TRUE(getOutputs(nullptr).empty());
}

// Like-named engine objects of two systems stay apart: each model object finds the engine
// object along its own path, in the map and in the assembly.
TEST_F(TwoArmsLookupTest, LikeNamedObjectsAreFoundAlongTheirPaths)
{
    const kvoSDK::Assembly& root = *result->assembly();
    const SecondaryConstraintMap map = getNamedSecondaryConstraints(&root);
    for (const char* arm : {"left", "right"}) {
        for (const char* joint : {"joint1", "joint2"}) {
            const std::string path = std::string(arm) + "." + joint;
            SCOPED_TRACE(path);
            kvo::Constraint1DOF* mate = jointAt(root, path + ".mate");
            ASSERT_NE(mate, nullptr);
            const auto actuator = member(path + ".actuator");
            EXPECT_EQ(enginePath(*actuator), path + ".actuator");
            EXPECT_EQ(map.find(*actuator), mate->getMotor1D());
            EXPECT_EQ(map.find(*member(path + ".range")), mate->getRange1D());
            EXPECT_EQ(findEngineObject(root, *member(path + ".mate"),
                                       &kvoSDK::Assembly::getConstraint1DOF),
                      mate);
        }
        const auto link = member(std::string(arm) + ".link2");
        EXPECT_EQ(findEngineObject(root, *link, &kvoSDK::Assembly::getRigidBody),
                  root.getAssembly(kvo::Name(arm))->getRigidBody("link2"));
    }
}

// A motor drives the joint its connectors meet, whichever system holds the one or the other: the
// map finds the joint's motor for it, from the root and from the assembly of a robot above both.
TEST_F(MotorPlacementsLookupTest, AMotorIsFoundOnTheJointItDrivesWhereverEitherIsPlaced)
{
    const test::LoadedFixture model(testing::motorPlacementsFixture, bundlePath());
    const kvoSDK::Assembly& root = *model.result.assembly();
    const kvoSDK::Assembly& cell = *root.getAssembly("cell");
    const SecondaryConstraintMap fromRoot = getNamedSecondaryConstraints(&root);
    const SecondaryConstraintMap fromCell = getNamedSecondaryConstraints(&cell);
    for (const test::MotorPlacement& placement : test::motorPlacements) {
        SCOPED_TRACE(placement.title);
        const kvo::Constraint1DOF* joint = jointAt(root, placement.joint());
        ASSERT_NE(joint, nullptr);
        const auto motor = model.member(placement.motor);
        EXPECT_EQ(fromRoot.find(*motor), joint->getMotor1D());
        if (std::string_view(placement.motor).starts_with("cell.")) {
            EXPECT_EQ(fromCell.find(*motor), joint->getMotor1D());
        }
    }
}

// A listener on a sub-assembly does not hold the model's path: the object is found by its
// engine name there.
TEST_F(TwoArmsLookupTest, BelowASubAssemblyObjectsAreFoundByName)
{
    const kvoSDK::Assembly& right = *result->assembly()->getAssembly("right");
    const SecondaryConstraintMap map = getNamedSecondaryConstraints(&right);
    EXPECT_EQ(enclosingAssembly(right, *member("right.link2")), nullptr);
    EXPECT_EQ(findEngineObject(right, *member("right.link2"), &kvoSDK::Assembly::getRigidBody),
              right.getRigidBody("link2"));
    EXPECT_EQ(map.find(*member("right.joint1.actuator")),
              jointAt(right, "joint1.mate")->getMotor1D());
}

// Names with dots of their own: a path writes them in backquotes, as the assembly's keys do, and
// each object is found in the assembly of its own system, its motor on its joint.
TEST_F(DottedNamesLookupTest, ObjectsWithDotsInTheirNamesAreFoundAlongTheirPaths)
{
    const std::string box = "        shape is Physics3D.Charges.Box:\n"
                            "            size: Math.Vec3.from_xyz(0.1, 0.1, 0.1)\n";
    const std::string connector = " is Physics3D.Charges.MateConnector:\n"
                                  "            main_axis: Math.Vec3.Y_AXIS()\n";
    const test::LoadedFixture model(
        test::ModelText{"Arm is Physics3D.System:\n"
                        "    `link.1` is Physics3D.Bodies.RigidBody:\n"
                        "        is_dynamic: false\n" +
                        box + "        `end.a`" + connector +
                        "    `link.2` is Physics3D.Bodies.RigidBody:\n" + box + "        `end.b`" +
                        connector +
                        "    `joint.1` is Physics3D.Interactions.Hinge:\n"
                        "        charges: [`link.1`.`end.a`, `link.2`.`end.b`]\n"
                        "    `motor.1` is Physics3D.Interactions.RotationalVelocityMotor:\n"
                        "        charges: [`link.1`.`end.a`, `link.2`.`end.b`]\n"
                        "Scene is Physics3D.System:\n"
                        "    `arm.1` is Arm\n"},
        bundlePath());
    const auto arm = model.result.scene()->getDynamic("arm.1").asObject();
    ASSERT_TRUE(arm);
    const auto link = arm->getDynamic("link.2").asObject();
    const auto motor = arm->getDynamic("motor.1").asObject();
    ASSERT_TRUE(link && motor);
    const kvoSDK::Assembly& root = *model.result.assembly();
    const kvoSDK::Assembly* armAssembly = root.getAssembly(kvo::Name("arm.1"));
    ASSERT_NE(armAssembly, nullptr);
    EXPECT_EQ(engineName(*link), "link.2");
    EXPECT_EQ(enginePath(*link), "`arm.1`.`link.2`");
    EXPECT_EQ(enginePath(*motor), "`arm.1`.`motor.1`");
    EXPECT_EQ(enclosingAssembly(root, *link), armAssembly);
    EXPECT_EQ(findEngineObject(root, *link, &kvoSDK::Assembly::getRigidBody),
              armAssembly->getRigidBody(kvo::Name("link.2")));
    const kvo::Constraint1DOF* joint = armAssembly->getConstraint1DOF(kvo::Name("joint.1"));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(getNamedSecondaryConstraints(&root).find(*motor), joint->getMotor1D());
}

TEST(ListenerLookupsTest, EnginePathsNameTheEnclosingSystemsBelowTheRoot)
{
    const test::EvaluatedModel arms(testing::signalFixtureText(testing::twoArmsFixture), "Scene");
    struct Case {
        std::string member;
        std::string path;
    };
    const Case cases[] = {
        {"left", "left"},
        {"right.joint2.mate", "right.joint2.mate"},
        // A connector's body is no system: the path goes through the arm alone.
        {"left.link1.start", "left.start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(enginePath(*arms.member(c.member)), c.path);
    }
    EXPECT_EQ(enginePath(*arms.root()), "Scene");
}

} // namespace
} // namespace kvovelmora
