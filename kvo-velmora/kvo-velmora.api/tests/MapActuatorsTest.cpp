// Actuators: a rotational or translational power-line actuator on the engine joint of the
// actuator's mate, its input's inertia, its place on the power line, the shaft unit that drives
// it, and the log lines of an actuator without joint or shaft.

#include "MapperFixture.h"

#include "kvoPowerLine/RotationalActuator.h"
#include "kvoPowerLine/RotationalTranslationalConnector.h"
#include "kvoPowerLine/TranslationalActuator.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// Two boxed bodies joined by a hinge and by a prismatic joint (left alone by Snap), a motor
// shaft and a plain rotational body; then the lines given.
std::string actuatedScene(const std::string& lines)
{
    return "Link is Physics3D.Bodies.RigidBody:\n"
           "    box is Physics3D.Charges.Box\n"
           "    mc is Physics3D.Charges.MateConnector\n\n"
           "Scene is Physics3D.System:\n"
           "    base is Link\n"
           "    arm is Link\n"
           "    motor is DriveTrain.Shaft\n"
           "    flywheel is Physics1D.Bodies.RotationalBody:\n"
           "        end is Physics1D.Charges.RotationalConnector\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        enable_snap: false\n        charges: [base.mc, arm.mc]\n"
           "    slider is Physics3D.Interactions.Prismatic:\n"
           "        enable_snap: false\n        charges: [base.mc, arm.mc]\n" +
           lines;
}

class MapActuatorsTest : public test::MapperFixture {
protected:
    // Maps the scene of the lines; the log lines at error level.
    std::vector<std::string> map(const std::string& lines)
    {
        velmora::log::LogCapture capture(spdlog::level::err);
        assembly = mapper.mapObject(scenes.load(actuatedScene(lines)));
        return capture.texts();
    }

    kvoPowerLine::Unit* unit(const std::string& name) const
    {
        return mapper.getPowerLine()->getUnit(kvo::Name(name));
    }

    kvoSDK::AssemblyRef assembly;
};

TEST_F(MapActuatorsTest, AHingeActuatorTurnsItsHingeDrivenByItsShaft)
{
    EXPECT_EQ(map("    drive is DriveTrain.HingeActuator\n"
                  "    drive.mate_3d: hinge\n    drive.connector_1d: motor.output\n"),
              std::vector<std::string>{});
    EXPECT_EQ(errors(), std::vector<std::string>{});
    auto* actuator = dynamic_cast<kvoPowerLine::RotationalActuator*>(unit("drive"));
    ASSERT_NE(actuator, nullptr);
    EXPECT_EQ(actuator->getConstraint(), assembly->getConstraint(kvo::Name("hinge")));
    EXPECT_EQ(actuator->getInputShaft()->getInertia(), 1e-4);
    EXPECT_EQ(actuator->getConnectedUnits(), std::vector<kvoPowerLine::Unit*>{unit("motor")});
}

TEST_F(MapActuatorsTest, APrismaticActuatorSlidesItsJointThroughARotationalTranslationalConnector)
{
    map("    push is DriveTrain.PrismaticActuator:\n"
        "        .kvo_actuator_internal_inertia: 0.5\n"
        "    push.mate_3d: slider\n    push.connector_1d: motor.output\n");
    auto* actuator = dynamic_cast<kvoPowerLine::TranslationalActuator*>(unit("push"));
    ASSERT_NE(actuator, nullptr);
    EXPECT_EQ(actuator->getConstraint(), assembly->getConstraint(kvo::Name("slider")));
    auto* rod = actuator->getInputRod();
    EXPECT_EQ(rod->getMass(), 0.5);
    // The shaft's output side drives the connector's input, the connector's output the rod.
    const auto& links = unit("motor")->getConnectors();
    ASSERT_EQ(links.size(), 1u);
    const auto* toRod = dynamic_cast<const kvoPowerLine::RotationalTranslationalConnector*>(
        links[0].connector.get());
    ASSERT_NE(toRod, nullptr);
    ASSERT_EQ(toRod->getConnections(0).size(), 1u);
    EXPECT_EQ(toRod->getConnections(0)[0].unit.get(), unit("motor"));
    EXPECT_EQ(toRod->getConnections(0)[0].unitSide, 1);
    ASSERT_EQ(toRod->getConnections(1).size(), 1u);
    EXPECT_EQ(toRod->getConnections(1)[0].unit.get(), rod);
    EXPECT_EQ(toRod->getConnections(1)[0].unitSide, 0);
}

TEST_F(MapActuatorsTest, OnlyOneNumericInertiaAnnotationCounts)
{
    struct Case {
        const char* title;
        const char* annotation;
        bool twice;
        double inertia;
    };
    const Case cases[] = {
        {"none", "", false, 1e-4},
        {"one number", "0.02", false, 0.02},
        {"twice", "0.5", true, 1e-4},
        {"a string", "\"0.5\"", false, 1e-4},
        {"a number no double holds", "1e999", false, 1e-4},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        const std::string annotation =
            *row.annotation
                ? std::string(":\n        .kvo_actuator_internal_inertia: ") + row.annotation + "\n"
                : "\n";
        const auto root = scenes.load(
            actuatedScene("    drive is DriveTrain.HingeActuator" + annotation +
                          "    drive.mate_3d: hinge\n    drive.connector_1d: motor.output\n"));
        // Model text keeps one annotation of a key per object; a second one comes from code.
        if (row.twice) {
            const auto drive = root->resolveObjectPath("drive");
            drive->addAnnotation(drive->findAnnotations("kvo_actuator_internal_inertia").front());
        }
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        rowMapper.mapObject(root);
        const auto* actuator = dynamic_cast<const kvoPowerLine::RotationalActuator*>(
            rowMapper.getPowerLine()->getUnit(kvo::Name("drive")));
        ASSERT_NE(actuator, nullptr);
        EXPECT_EQ(actuator->getInputShaft()->getInertia(), row.inertia);
        EXPECT_EQ(actuator->getConnectedUnits(),
                  std::vector<kvoPowerLine::Unit*>{
                      rowMapper.getPowerLine()->getUnit(kvo::Name("motor"))});
    }
}

// An actuator without an engine joint of its kind is not made; one whose connector sits on no
// mapped rotational body is made but driven by nothing. Each logs one line, nothing is reported.
TEST_F(MapActuatorsTest, AnActuatorWithoutItsJointOrShaftLogsWhatIsMissing)
{
    struct Case {
        const char* title;
        std::string lines;
        bool made;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"no mate",
         "    drive is DriveTrain.HingeActuator\n",
         false,
         {"Missing interaction for actuator: Scene.drive"}},
        // An actuator's connector left at its default is the actuator's own, on no shaft.
        {"a hinge without bodies, and no connector named",
         "    loose is Physics3D.Interactions.Hinge\n"
         "    drive is DriveTrain.HingeActuator\n    drive.mate_3d: loose\n",
         true,
         {"Missing interaction for actuator: Scene.drive"}},
        {"a connector beside the shafts",
         "    beside is Physics1D.Charges.RotationalConnector\n"
         "    drive is DriveTrain.HingeActuator\n"
         "    drive.mate_3d: hinge\n    drive.connector_1d: beside\n",
         true,
         {"Missing interaction for actuator: Scene"}},
        // Any rotational body with a unit drives an actuator, a shaft or not.
        {"a plain rotational body",
         "    drive is DriveTrain.HingeActuator\n"
         "    drive.mate_3d: hinge\n    drive.connector_1d: flywheel.end\n",
         true,
         {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        velmora::log::LogCapture capture(spdlog::level::err);
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        rowMapper.mapObject(scenes.load(actuatedScene(row.lines)));
        EXPECT_EQ(rowMapper.getPowerLine()->getUnit(kvo::Name("drive")) != nullptr, row.made);
        EXPECT_EQ(capture.texts(), row.log);
    }
}

TEST_F(MapActuatorsTest, AnActuatorUnderTwoMembersIsMappedOnce)
{
    map("    drive is DriveTrain.HingeActuator\n    again is DriveTrain.HingeActuator\n"
        "    drive.mate_3d: hinge\n    drive.connector_1d: motor.output\n    again: drive\n");
    const auto units = mapper.getPowerLine()->getUnits();
    EXPECT_EQ(std::count_if(units.begin(), units.end(),
                            [](const kvoPowerLine::UnitRef& each) {
                                return dynamic_cast<kvoPowerLine::Actuator*>(each.get());
                            }),
              1);
    EXPECT_EQ(unit("motor")->getConnectedUnits().size(), 1u);
}

} // namespace
} // namespace kvovelmora
