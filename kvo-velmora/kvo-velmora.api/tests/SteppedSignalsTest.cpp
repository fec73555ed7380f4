// Signals move the stepped engine: the shared fixtures loaded with load_from_string into a
// simulation with the physics backend, the input-signal listener added at its priority, and
// the joints read back from the engine.

#include "SignalSupport.h"

#include "kvo/Constraint1DOF.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Robotics/Signals/RobotInput.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

namespace Signals = velmora::Physics::Signals;

class SteppedSignalsTest : public test::ApiTest {};

TEST_F(SteppedSignalsTest, ASpeedSignalTurnsTheMotorsHinge)
{
    test::LoadedFixture model(testing::motorSceneFixture, bundlePath(), true);
    const kvo::Constraint1DOF* hinge = model.result.assembly()->getConstraint1DOF("hinge", true);
    ASSERT_NE(hinge, nullptr);
    const auto drive = model.member<Signals::Input>("drive");
    const double time = model.run(50, [&] { return Signals::RealInputSignal::create(2.0, drive); });
    EXPECT_NEAR(hinge->getAngle(), 2.0 * time, 0.05 * 2.0 * time);
    EXPECT_NEAR(hinge->getCurrentSpeed(), 2.0, 0.05 * 2.0);
}

// A robot input signal drives the joints of its own arm, and only those: the like-named motors
// ("actuator" in "joint1" and "joint2" of each arm) stay apart.
TEST_F(SteppedSignalsTest, ARobotSignalDrivesItsOwnArmOnly)
{
    test::LoadedFixture model(testing::twoArmsFixture, bundlePath(), true);
    const std::vector<std::shared_ptr<Signals::RealValue>> values{
        Signals::AngularVelocity1DValue::create(1.0),
        Signals::AngularVelocity1DValue::create(-0.5)};
    const auto input = model.member<velmora::Robotics::Signals::RobotInput>("left.input");
    velmora::log::LogCapture capture(spdlog::level::warn);
    const double time = model.run(30, [&] {
        return velmora::Robotics::Signals::RobotInputSignal::from_values(values, {true}, input);
    });
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_NEAR(model.mate("left", "joint1").getAngle(), 1.0 * time, 0.05 * time);
    EXPECT_NEAR(model.mate("left", "joint2").getAngle(), -0.5 * time, 0.05 * 0.5 * time);
    EXPECT_NEAR(model.mate("right", "joint1").getAngle(), 0.0, 1e-3);
    EXPECT_NEAR(model.mate("right", "joint2").getAngle(), 0.0, 1e-3);
}

TEST_F(SteppedSignalsTest, EachSpeedInputDrivesItsOwnJointAlone)
{
    struct Joint {
        const char* arm;
        const char* joint;
        const char* input;
    };
    const Joint joints[] = {{"left", "joint1", "left.speed1"},
                            {"left", "joint2", "left.speed2"},
                            {"right", "joint1", "right.speed1"},
                            {"right", "joint2", "right.speed2"}};
    for (const Joint& driven : joints) {
        SCOPED_TRACE(driven.input);
        test::LoadedFixture model(testing::twoArmsFixture, bundlePath(), true);
        const auto input = model.member<Signals::Input>(driven.input);
        const double time =
            model.run(20, [&] { return Signals::RealInputSignal::create(1.5, input); });
        for (const Joint& joint : joints) {
            const double expected = &joint == &driven ? 1.5 * time : 0.0;
            EXPECT_NEAR(model.mate(joint.arm, joint.joint).getAngle(), expected,
                        0.05 * expected + 1e-3)
                << joint.arm << "." << joint.joint;
        }
    }
}

// A speed signal of 0.5 rad/s for one second (60 steps of 1/60 s) turns the joint its motor
// drives by 0.5 rad and leaves every other joint alone, wherever the motor sits: beside the
// robot joint (a system of its own), inside it, or a level above.
TEST_F(SteppedSignalsTest, AMotorTurnsItsJointWhereverItIsPlaced)
{
    for (const test::MotorPlacement& driven : test::motorPlacements) {
        SCOPED_TRACE(driven.title);
        test::LoadedFixture model(testing::motorPlacementsFixture, bundlePath(), true);
        ASSERT_TRUE(model.simulation->setTimeStep(1.0 / 60.0));
        const auto input = model.member<Signals::Input>(driven.input());
        velmora::log::LogCapture capture(spdlog::level::warn);
        model.run(60, [&] { return Signals::RealInputSignal::create(0.5, input); });
        EXPECT_TRUE(capture.texts().empty());
        for (const test::MotorPlacement& placement : test::motorPlacements) {
            const double expected = &placement == &driven ? 0.5 : 0.0;
            EXPECT_NEAR(test::jointAt(*model.result.assembly(), placement.joint())->getAngle(),
                        expected, 0.05 * expected + 1e-3)
                << placement.arm;
        }
    }
}

} // namespace
} // namespace kvovelmora
