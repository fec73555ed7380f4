// The robot of docs/writing-models.md driven through its ports as a controller drives it: a
// robot input signal of one speed before each step turns the shoulder's motor, and the robot
// output reads the shoulder's angle and the arm's position back after each step.

#include "kvovelmora/InputSignalListener.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/SignalQueues.h"

#include "ApiFixture.h"
#include "kvo/Constraint1DOF.h"
#include "kvoBullet/BulletBackend.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/Position3DValue.h"
#include "velmora/Robotics/Signals/RobotInput.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kvovelmora {
namespace {

// Adds nothing to the shared fixture, which supplies the simulation and the bundle path, but gives
// these tests a suite name of their own.
class ExampleRobotPortsTest : public test::ApiTest {};

// A speed of 0.5 held for 60 steps of 1/60 s is one second of motion, so the shoulder should end
// near 0.5 rad. The tolerance of 0.025 is five percent of that and leaves room for the motor to
// get up to speed.
TEST_F(ExampleRobotPortsTest, TheInputTurnsTheShoulderAndTheOutputReadsItBack)
{
    const Result result = load_from_file(
        simulation.get(), VELMORA_EXAMPLES_DIR "/first-model/ControlledArm.velmora", bundlePath());
    // Stops here on a load error, since everything below uses the loaded assembly and scene.
    ASSERT_EQ(get_error_strings(result.errors()), std::vector<std::string>{});
    simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    ASSERT_TRUE(simulation->setTimeStep(1.0 / 60.0));
    simulation->add(result.assembly().get());
    const auto inputs = InputSignalQueue::create();
    const auto outputs = OutputSignalQueue::create();
    // Each listener shares its queue with the test: the test sends into inputs, and the other
    // listener fills outputs during the steps.
    const InputSignalListenerRef writing = new InputSignalListener(result.assembly().get(), inputs);
    const OutputSignalListenerRef reading =
        new OutputSignalListener(result.assembly().get(), result.scene(), outputs);
    simulation->add(writing.get(), InputSignalListener::RECOMMENDED_PRIO);
    simulation->add(reading.get(), OutputSignalListener::RECOMMENDED_PRIO);

    // The cast gives null when the path leads to an object of another type, which the assertion
    // below catches as well as a missing object.
    const auto input = std::dynamic_pointer_cast<velmora::Robotics::Signals::RobotInput>(
        result.scene()->resolveObjectPath("input"));
    ASSERT_TRUE(input);
    const std::vector<std::shared_ptr<velmora::Physics::Signals::RealValue>> speed{
        velmora::Physics::Signals::AngularVelocity1DValue::create(0.5)};
    // The signal is sent before the step, so that the step finds it in the queue.
    for (int step = 0; step < 60; ++step) {
        inputs->send(velmora::Robotics::Signals::RobotInputSignal::from_values(speed, {}, input));
        simulation->stepForward();
    }

    const kvo::Constraint1DOF* shoulder = result.assembly()->getConstraint1DOF("shoulder", true);
    ASSERT_NE(shoulder, nullptr);
    EXPECT_NEAR(shoulder->getAngle(), 0.5, 0.025);
    std::shared_ptr<velmora::Robotics::Signals::RobotOutputSignal> last;
    // The queue holds what all the steps produced. Signals of other types are skipped, and the
    // last robot output is the one that belongs to the final step.
    for (const auto& signal : outputs->popSignals()) {
        if (auto read =
                std::dynamic_pointer_cast<velmora::Robotics::Signals::RobotOutputSignal>(signal)) {
            last = read;
        }
    }
    ASSERT_TRUE(last);
    ASSERT_EQ(last->angles().size(), 1u);
    // Much tighter than the check against 0.5, because this compares two readings of the same
    // final state and not a simulated result with an ideal one.
    EXPECT_NEAR(last->angles()[0], shoulder->getAngle(), 1e-9);
    // The arm's centre, a quarter metre out from the shoulder's axis, has turned with it.
    ASSERT_EQ(last->object_values().size(), 1u);
    const auto place = std::dynamic_pointer_cast<velmora::Physics::Signals::Position3DValue>(
        last->object_values()[0]);
    ASSERT_TRUE(place);
    // The arctangent gives the bearing of the centre about the z axis through the origin, whatever
    // its distance, so the arm's length does not enter the comparison.
    EXPECT_NEAR(std::atan2(place->value()->y(), place->value()->x()), shoulder->getAngle(), 1e-6);
}

} // namespace
} // namespace kvovelmora
