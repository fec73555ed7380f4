/*
 * Maps small model texts with vacuum grippers and suction cups into the engine and compares the
 * suction grippers, event listeners, errors and warnings that come out. The first fixture
 * assembles the scene text and renders the engine's grippers as one string each, so that a test
 * can compare them whole. The second adds a six-degree-of-freedom cup with a mesh and two joints,
 * for which the mapper also registers a deformer and a joint toggler with the simulation. Two of
 * its tests step the simulation, one of them after the assembly has been dropped.
 */
#include "BundlePaths.h"
#include "MapperFixture.h"
#include "TempTree.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoUtil/TrimeshDeformer.h"
#include "kvovelmora/SuctionCupStateToggler.h"
#include "velmora/LogCapture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using Names = std::vector<std::string>;

// Holds the helpers shared by the plain and the six-degree-of-freedom cup tests: scene and cup
// write model text, and grippers turns the mapped result back into text to compare.
class VacuumGrippersTest : public test::MapperFixture {
protected:
    // One line per suction gripper of the assembly, in order: its name, holder, vacuum level,
    // pump, and each cup's lip radius, resting height, lip segments, normal and seal tolerance.
    static Names grippers(const kvoSDK::Assembly& assembly)
    {
        Names lines;
        for (const auto& child : assembly.getAssemblies()) {
            // Other child assemblies fail the cast and are skipped, so the result has lines for
            // suction grippers alone.
            const auto* gripper = dynamic_cast<const kvoModel::SuctionGripper*>(child.get());
            if (gripper == nullptr) {
                continue;
            }
            const kvoModel::VacuumSystem* vacuum = gripper->getVacuumSystem();
            std::string line =
                fmt::format("'{}' on {}, level {}, pump {}:", gripper->getName().str(),
                            gripper->getHolderRigidBody()->getName().str(),
                            vacuum->getVacuumLevel(), vacuum->getEnablePump());
            // The cups follow the order the engine gripper holds them in, which lets the expected
            // strings check order as well as values. A gripper without cups leaves a line that
            // ends at the colon.
            for (const auto& cup : gripper->getSuctionCups()) {
                const kvo::Vec3& normal = cup->getLipNormal();
                line += fmt::format(" cup {} {} {} ({} {} {}) {}", cup->getLipRadius(),
                                    cup->getRestingHeight(), cup->getNumLipSegments(), normal.x,
                                    normal.y, normal.z, cup->getSealTolerance());
            }
            lines.push_back(line);
        }
        return lines;
    }

    // A scene with the bodies arm and wrist, the sub-system robot with the body link, and the
    // given members.
    static std::string scene(const std::string& members)
    {
        // The members are appended to the end of the text, inside Scene, so each must start with
        // an indent of four spaces and its properties with eight. The vacuum system level is
        // present in every scene but has an effect only where a gripper names it.
        return R"(Robot is Physics3D.System:
    link is Physics3D.Bodies.RigidBody:
        box is Physics3D.Charges.Box

Scene is Physics3D.System:
    arm is Physics3D.Bodies.RigidBody:
        box is Physics3D.Charges.Box
    wrist is Physics3D.Bodies.RigidBody:
        box is Physics3D.Charges.Box
    robot is Robot
    level is Robotics.EndEffectors.ConstantVacuumSystem:
        vacuum_level: 0.8
)" + members;
    }

    // A plain cup named `name` on `holder` with the lip radius `radius`.
    static std::string cup(const std::string& name, const std::string& holder,
                           const std::string& radius)
    {
        // The text ends after a complete property line, so a caller can append further eight-space
        // properties to the same cup, as the resting_height case does.
        return "    " + name +
               " is Robotics.EndEffectors.SuctionCup:\n        body.pad is "
               "Physics3D.Charges.Box\n        gripper_connector.redirected_parent: " +
               holder + "\n        lip_radius: " + radius + "\n";
    }
};

TEST_F(VacuumGrippersTest, OneSuctionGripperPerHolderInTheOrderOfTheCups)
{
    // The holders alternate between arm, wrist and arm, so grouping by holder has to bring the
    // first and third cups together across the second.
    const std::string onArm =
        cup("first", "arm", "0.01") + cup("second", "wrist", "0.02") + cup("third", "arm", "0.03");
    struct Case {
        const char* title;
        std::string members;
        Names grippers;
    };
    // The order comes from suction_cups and not from the declarations: [third, first] lists radius
    // 0.03 before 0.01, and [second, first, third] puts the wrist's gripper ahead of the arm's.
    // The name goes to the first gripper that is made, so in the last row the skipped cup loose
    // does not use it up. A row without activated expects the pump off.
    const Case cases[]{
        {"two cups on one holder, a constant vacuum, the pump on",
         cup("first", "arm", "0.01") + cup("third", "arm", "0.03") +
             "    gripper is Robotics.EndEffectors.VacuumGripper:\n        suction_cups: [third, "
             "first]\n        vacuum_system: level\n        activated: true\n",
         {"'gripper' on arm, level 0.8, pump true: cup 0.03 0.01 8 (0 0 1) 0.01 cup 0.01 0.01 8 "
          "(0 0 1) 0.01"}},
        {"cups on two holders: only the first gripper is named",
         onArm + "    gripper is Robotics.EndEffectors.VacuumGripper:\n        suction_cups: "
                 "[second, first, third]\n        vacuum_system: level\n",
         {"'gripper' on wrist, level 0.8, pump false: cup 0.02 0.01 8 (0 0 1) 0.01",
          "'' on arm, level 0.8, pump false: cup 0.01 0.01 8 (0 0 1) 0.01 cup 0.03 0.01 8 (0 0 "
          "1) 0.01"}},
        {"a vacuum system that is not constant holds 0.5",
         cup("first", "arm", "0.01") +
             "        resting_height: 0.04\n        lip_normal: Math.Vec3.from_xyz(1, 0, 0)\n"
             "    gripper is Robotics.EndEffectors.VacuumGripper:\n        suction_cups: "
             "[first]\n",
         {"'gripper' on arm, level 0.5, pump false: cup 0.01 0.04 8 (1 0 0) 0.01"}},
        {"a holder without an engine body gets no gripper",
         cup("first", "arm", "0.01") +
             "    loose is Robotics.EndEffectors.SuctionCup:\n        body.pad is "
             "Physics3D.Charges.Box\n"
             "    gripper is Robotics.EndEffectors.VacuumGripper:\n        suction_cups: [loose, "
             "first]\n",
         {"'gripper' on arm, level 0.5, pump false: cup 0.01 0.01 8 (0 0 1) 0.01"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // Each row gets its own mapper, so the errors read below belong to that row's scene alone.
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        const auto assembly = own.mapObject(scenes.load(scene(row.members)));
        EXPECT_EQ(errorsOf(own), Names{});
        EXPECT_EQ(grippers(*assembly), row.grippers);
        // Each gripper has a vacuum system of its own.
        std::set<const kvoModel::VacuumSystem*> vacuumSystems;
        for (const auto& child : assembly->getAssemblies()) {
            if (const auto* gripper = dynamic_cast<const kvoModel::SuctionGripper*>(child.get())) {
                vacuumSystems.insert(gripper->getVacuumSystem());
            }
        }
        // The set merges equal pointers: if the two grippers of the second row shared a vacuum
        // system, it would hold 1 entry instead of 2.
        EXPECT_EQ(vacuumSystems.size(), row.grippers.size());
    }
}

TEST_F(VacuumGrippersTest, AHolderOutsideTheGrippersSystemIsWarnedAbout)
{
    // The holder link belongs to the sub-system robot, while the gripper is a member of Scene.
    const auto root = scenes.load(scene(cup("first", "robot.link", "0.01") +
                                        "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
                                        "        suction_cups: [first]\n"));
    // The capture has to exist before the mapping that logs the warning.
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto assembly = mapper.mapObject(root);
    // The warning does not stop the mapping: the gripper is still made on link with its cup.
    EXPECT_EQ(grippers(*assembly),
              Names{"'gripper' on link, level 0.5, pump false: cup 0.01 0.01 8 (0 0 1) 0.01"});
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              Names{"Holder not defined in same system as VacuumGripper, implement assembly = "
                    "getAssembly(kvo_body)"});
}

// A cup whose body the model left at its default, a rigid body without geometries or mass, is
// reported at the bundle's member that makes the body, and the cup is not made.
TEST_F(VacuumGrippersTest, ACupWhoseBodyIsLeftAtItsDefaultIsReported)
{
    // The text is written out instead of using the cup helper, because that helper adds the pad
    // which gives the body its geometry.
    const auto assembly =
        mapper.mapObject(scenes.load(scene("    bare is Robotics.EndEffectors.SuctionCup:\n"
                                           "        gripper_connector.redirected_parent: arm\n"
                                           "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
                                           "        suction_cups: [bare]\n")));
    EXPECT_EQ(test::withoutCheckout(errors()),
              Names{"bundles/Robotics/model/EndEffectors/SuctionCups.velmora:5:5 A rigid body "
                    "without geometries must have explicit mass and inertia tensor"});
    // The gripper is still made, on the holder that the cup's connector names, but it has no cups.
    EXPECT_EQ(grippers(*assembly), Names{"'gripper' on arm, level 0.5, pump false:"});
}

// Adds the model text and the mesh file of a six-degree-of-freedom cup, and a lookup of the engine
// cup made from it. The tests use the complete cup, drop it while the simulation goes on, or leave
// its parts at their defaults.
class SixDofSuctionCupTest : public VacuumGrippersTest {
protected:
    // A scene with a six-degree-of-freedom cup `cup`, one unit above the scene's origin, on the
    // body arm, with its mesh, both joints and the gripper `gripper` whose pump is on.
    std::string cupScene() const
    {
        // The mesh path is spliced in between two raw strings. The offset 0.1 of the gripper
        // connector and the geometry axis (0, 1, 0) are read back from the deformer by the first
        // test, so they must change together with it. The pump is on so that the leakage alone
        // decides between the joints.
        return scene(R"(    cup is Robotics.EndEffectors.SixDofSuctionCup:
        local_transform.position: Math.Vec3.from_xyz(0, 0, 1)
        body.pad is Physics3D.Charges.Box
        gripper_connector.redirected_parent: arm
        gripper_connector.position: Math.Vec3.from_xyz(0, 0, 0.1)
        collapsed_mounting_connector.redirected_parent: cup.body
        resting_mounting_connector.redirected_parent: cup.body
        geometry.path: ")" +
                     mesh.string() + R"("
        local_geometry_axis: Math.Vec3.from_xyz(0, 1, 0)
        collapsed_joint.enable_snap: false
        collapsed_joint.charges: [cup.gripper_connector, cup.collapsed_mounting_connector]
        resting_joint.enable_snap: false
        resting_joint.charges: [cup.gripper_connector, cup.resting_mounting_connector]
    gripper is Robotics.EndEffectors.VacuumGripper:
        suction_cups: [cup]
        activated: true
)");
    }

    // The engine cup of the only suction gripper of the assembly.
    static kvoModel::SuctionCup& engineCup(const kvoSDK::Assembly& assembly)
    {
        for (const auto& child : assembly.getAssemblies()) {
            if (const auto* gripper = dynamic_cast<const kvoModel::SuctionGripper*>(child.get())) {
                // The reference points into the assembly's cup, so it must not be kept longer than
                // the assembly. With no cups in the gripper, at throws.
                return *gripper->getSuctionCups().at(0);
            }
        }
        throw std::runtime_error("no suction gripper");
    }

    // Must stay ahead of mesh, whose initializer writes through it.
    velmora::test::TempTree files;
    // The smallest mesh that has a face: three vertices and one triangle, with the vertex indices
    // counted from 1 as the OBJ format does.
    std::filesystem::path mesh = files.write("cup.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
};

TEST_F(SixDofSuctionCupTest, TheCupGetsItsDeformerAndItsToggler)
{
    const auto assembly = mapper.mapObject(scenes.load(cupScene()));
    ASSERT_EQ(errors(), Names{});
    const auto& listeners = mapper.getEventListeners();
    // Stops the test here on any other count, because listeners[0] and listeners[1] are indexed
    // below. The deformer is expected first and the toggler second.
    ASSERT_EQ(listeners.size(), 2u);
    EXPECT_EQ(simulation->getEventListeners(), listeners);

    const auto* deformer = dynamic_cast<const kvoUtil::TrimeshDeformer*>(listeners[0].get());
    ASSERT_NE(deformer, nullptr);
    const kvo::RigidBody* arm = assembly->getRigidBody(kvo::Name("arm"));
    const kvo::RigidBody* cupBody = engineCup(*assembly).getRigidBody();
    EXPECT_FALSE(deformer->getEnableUpdateCollisionGeometry());
    // The same shape object on both sides: the deformer works on the mesh of the geometry itself
    // and not on a copy.
    EXPECT_EQ(deformer->getGeometry()->getShape(), deformer->getTrimesh());
    EXPECT_EQ(deformer->getInterapolationAxis(), kvo::Vec3(0, 1, 0));
    // Frame 0 rides on the cup's body and frame 1 on the holder's, at the gripper connector's
    // offset.
    const kvo::Frame* cupFrame = deformer->getInterapolationFrame(0);
    const kvo::Frame* holderFrame = deformer->getInterapolationFrame(1);
    ASSERT_NE(cupFrame, nullptr);
    ASSERT_NE(holderFrame, nullptr);
    EXPECT_EQ(cupFrame->getParent(), cupBody->getFrame());
    EXPECT_EQ(cupFrame->getLocalTranslate(), kvo::Vec3());
    EXPECT_EQ(holderFrame->getParent(), arm->getFrame());
    EXPECT_EQ(holderFrame->getLocalTranslate(), kvo::Vec3(0, 0, 0.1));
    // Where the model has it: the cup's transform applied once.
    EXPECT_EQ(cupBody->getFrame()->getTranslate(), kvo::Vec3(0, 0, 1));

    const auto* toggler = dynamic_cast<const SuctionCupStateToggler*>(listeners[1].get());
    ASSERT_NE(toggler, nullptr);
    // The toggler must use the very frames of the deformer, so pointers are compared and not
    // positions.
    EXPECT_EQ(toggler->getCupFrame(), cupFrame);
    EXPECT_EQ(toggler->getHolderFrame(), holderFrame);
    kvo::Constraint* collapsed = assembly->getConstraint(kvo::Name("collapsed_joint"), true);
    kvo::Constraint* resting = assembly->getConstraint(kvo::Name("resting_joint"), true);
    ASSERT_NE(collapsed, nullptr);
    ASSERT_NE(resting, nullptr);
    // The pump runs; no seal is measured yet, then the cup seals.
    simulation->stepForward();
    // With the pump on but no seal, the cup rests. Setting the leakage to 0.0 changes nothing by
    // itself; the joints switch in the next step, when the toggler runs.
    EXPECT_FALSE(collapsed->getEnable());
    EXPECT_TRUE(resting->getEnable());
    engineCup(*assembly).setCurrentLeakageArea(0.0);
    simulation->stepForward();
    EXPECT_TRUE(collapsed->getEnable());
    EXPECT_FALSE(resting->getEnable());
}

// The simulation keeps the listeners; the cup lives only as long as the assembly. A caller who
// drops the assembly and the mapper and steps on must not reach the freed cup.
TEST_F(SixDofSuctionCupTest, SteppingAfterTheAssemblyIsDroppedIsSafe)
{
    {
        // A mapper local to this block is used because the fixture's own would live until the test
        // ends. The mapper and the assembly both go at the closing brace, while the simulation
        // stays.
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        const auto assembly = own.mapObject(scenes.load(cupScene()));
        ASSERT_EQ(errorsOf(own), Names{});
        simulation->stepForward();
    }
    // Makes sure that both listeners are still registered; without them the steps below would test
    // nothing.
    ASSERT_EQ(simulation->getEventListeners().size(), 2u);
    // No expectation follows: the test passes when the steps finish without a crash or a memory
    // checker's report.
    simulation->stepForward();
    simulation->stepForward();
}

// A cup whose mesh and joints the model left at their defaults is reported for each, and stays
// a plain cup: no deformer, no toggler.
TEST_F(SixDofSuctionCupTest, ACupLeftAtItsDefaultsIsReported)
{
    // The body and the holder are given, so the cup itself can be made; the mesh path and the
    // charges of both joints are left out.
    const auto assembly =
        mapper.mapObject(scenes.load(scene(R"(    cup is Robotics.EndEffectors.SixDofSuctionCup:
        body.pad is Physics3D.Charges.Box
        gripper_connector.redirected_parent: arm
    gripper is Robotics.EndEffectors.VacuumGripper:
        suction_cups: [cup]
)")));
    const std::string interaction = "Interaction must have at least one mateconnector belonging "
                                    "to a RigidBody";
    // Three errors in a fixed order: one for the mesh, then one for each joint. The parentheses
    // around Names are needed because the preprocessor would split the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(
        test::withoutCheckout(errors()),
        (Names{"bundles/Robotics/model/EndEffectors/SuctionCups.velmora:38:5 Path  is not "
               "absolute",
               "bundles/Robotics/model/EndEffectors/SuctionCups.velmora:44:5 " + interaction,
               "bundles/Robotics/model/EndEffectors/SuctionCups.velmora:45:5 " + interaction}));
    EXPECT_EQ(grippers(*assembly),
              Names{"'gripper' on arm, level 0.5, pump false: cup 0.01 0.01 8 (0 0 1) 0.01"});
    EXPECT_TRUE(mapper.getEventListeners().empty());
}

} // namespace
} // namespace kvovelmora
