#include "MapperFixture.h"
#include "kvoModel/SuctionGripper.h"
#include "velmora/LogCapture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using Names = std::vector<std::string>;

class VacuumGrippersTest : public test::MapperFixture {
protected:
    // One line per suction gripper of the assembly, in order: its name, holder, vacuum level,
    // pump, and each cup's lip radius, resting height, lip segments, normal and seal tolerance.
    static Names grippers(const kvoSDK::Assembly& assembly)
    {
        Names lines;
        for (const auto& child : assembly.getAssemblies()) {
            const auto* gripper = dynamic_cast<const kvoModel::SuctionGripper*>(child.get());
            if (gripper == nullptr) {
                continue;
            }
            const kvoModel::VacuumSystem* vacuum = gripper->getVacuumSystem();
            std::string line =
                fmt::format("'{}' on {}, level {}, pump {}:", gripper->getName().str(),
                            gripper->getHolderRigidBody()->getName().str(),
                            vacuum->getVacuumLevel(), vacuum->getEnablePump());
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
        return "    " + name +
               " is Robotics.EndEffectors.SuctionCup:\n        body.pad is "
               "Physics3D.Charges.Box\n        gripper_connector.redirected_parent: " +
               holder + "\n        lip_radius: " + radius + "\n";
    }
};

TEST_F(VacuumGrippersTest, OneSuctionGripperPerHolderInTheOrderOfTheCups)
{
    const std::string onArm =
        cup("first", "arm", "0.01") + cup("second", "wrist", "0.02") + cup("third", "arm", "0.03");
    struct Case {
        const char* title;
        std::string members;
        Names grippers;
    };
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
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        const auto assembly = own.mapObject(scenes.load(scene(row.members)));
        EXPECT_EQ(errorsOf(own), Names{});
        EXPECT_EQ(grippers(*assembly), row.grippers);
    }
}

TEST_F(VacuumGrippersTest, AHolderOutsideTheGrippersSystemIsWarnedAbout)
{
    const auto root = scenes.load(scene(cup("first", "robot.link", "0.01") +
                                        "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
                                        "        suction_cups: [first]\n"));
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto assembly = mapper.mapObject(root);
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
    const auto assembly =
        mapper.mapObject(scenes.load(scene("    bare is Robotics.EndEffectors.SuctionCup:\n"
                                           "        gripper_connector.redirected_parent: arm\n"
                                           "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
                                           "        suction_cups: [bare]\n")));
    const Names texts = errors();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].ends_with("/Robotics/model/EndEffectors/SuctionCups.velmora:5:5 A rigid "
                                   "body without geometries must have explicit mass and inertia "
                                   "tensor"))
        << texts[0];
    EXPECT_EQ(grippers(*assembly), Names{"'gripper' on arm, level 0.5, pump false:"});
}

} // namespace
} // namespace kvovelmora
