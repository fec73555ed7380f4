// Signals move the stepped engine: the shared fixtures loaded with load_from_string into a
// simulation with the physics backend, the input-signal listener added at its priority, and
// the joints read back from the engine.

#include "SignalSupport.h"

#include "kvo/Constraint1DOF.h"
#include "kvoBullet/BulletBackend.h"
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

// A fixture loaded into a simulation of its own, stepped by the physics backend, with an
// input-signal listener on its assembly.
struct SteppedModel {
    SteppedModel(std::string_view fixture, const std::string& bundlePath)
        : result(
              load_from_string(simulation.get(), testing::signalFixtureText(fixture), bundlePath))
    {
        EXPECT_TRUE(result.errors().empty());
        simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        simulation->add(result.assembly().get());
        simulation->add(listener.get(), InputSignalListener::RECOMMENDED_PRIO);
    }

    template <typename T = Signals::Input>
    std::shared_ptr<T> member(const std::string& path) const
    {
        return std::dynamic_pointer_cast<T>(result.scene()->resolveObjectPath(path));
    }

    // A joint of an arm: the hinge "mate" of the joint's assembly.
    const kvo::Constraint1DOF& mate(const std::string& arm, const std::string& joint) const
    {
        return *result.assembly()
                    ->getAssembly(kvo::Name(arm))
                    ->getAssembly(kvo::Name(joint))
                    ->getConstraint1DOF("mate");
    }

    // Steps with the signal sent before each step; the time stepped.
    double run(int steps, const std::function<InputSignalPtr()>& signal)
    {
        for (int step = 0; step < steps; ++step) {
            queue->send(signal());
            simulation->stepForward();
        }
        return steps * simulation->getTimeStep();
    }

    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    Result result;
    std::shared_ptr<InputSignalQueue> queue = InputSignalQueue::create();
    InputSignalListenerRef listener = new InputSignalListener(result.assembly().get(), queue);
};

class SteppedSignalsTest : public test::ApiTest {};

TEST_F(SteppedSignalsTest, ASpeedSignalTurnsTheMotorsHinge)
{
    SteppedModel model(testing::motorSceneFixture, bundlePath());
    const kvo::Constraint1DOF* hinge = model.result.assembly()->getConstraint1DOF("hinge", true);
    ASSERT_NE(hinge, nullptr);
    const auto drive = model.member("drive");
    const double time = model.run(50, [&] { return Signals::RealInputSignal::create(2.0, drive); });
    EXPECT_NEAR(hinge->getAngle(), 2.0 * time, 0.05 * 2.0 * time);
    EXPECT_NEAR(hinge->getCurrentSpeed(), 2.0, 0.05 * 2.0);
}

// A robot input signal drives the joints of its own arm, and only those: the like-named motors
// ("actuator" in "joint1" and "joint2" of each arm) stay apart.
TEST_F(SteppedSignalsTest, ARobotSignalDrivesItsOwnArmOnly)
{
    SteppedModel model(testing::twoArmsFixture, bundlePath());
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
        SteppedModel model(testing::twoArmsFixture, bundlePath());
        const auto input = model.member(driven.input);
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

} // namespace
} // namespace kvovelmora
