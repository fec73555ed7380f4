// Outputs read back from the stepped engine: the shared fixtures loaded into a simulation with
// the physics backend, the output-signal listener added at its priority, and each signal
// compared with the engine object it reads after the step.

#include "SignalSupport.h"

#include "kvo/Constraint1DOF.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics/Signals/Vec3Value.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

namespace Signals = velmora::Physics::Signals;

// A fixture stepped by the physics backend, its outputs read after every step.
struct ObservedFixture : test::LoadedFixture {
    ObservedFixture(std::string_view fixture, const std::string& bundlePath)
        : test::LoadedFixture(fixture, bundlePath, true)
    {
        simulation->add(outputListener.get(), OutputSignalListener::RECOMMENDED_PRIO);
    }

    // The signals of the output at the path, in queue order.
    std::vector<OutputSignalPtr> signalsOf(const std::string& path) const
    {
        const auto output = member<Signals::Output>(path);
        std::vector<OutputSignalPtr> found;
        for (const auto& signal : outputs->getSignals()) {
            if (signal->source() == output) {
                found.push_back(signal);
            }
        }
        return found;
    }

    // The value of the one signal of the output at the path.
    template <typename Value>
    std::shared_ptr<Value> valueOf(const std::string& path) const
    {
        const auto signals = signalsOf(path);
        EXPECT_EQ(signals.size(), 1u) << path;
        const auto* signal =
            signals.empty() ? nullptr : dynamic_cast<Signals::ValueOutputSignal*>(signals[0].get());
        return signal ? std::dynamic_pointer_cast<Value>(signal->value()) : nullptr;
    }

    kvo::Vec3 vectorOf(const std::string& path) const
    {
        const auto value = valueOf<Signals::Vec3Value>(path);
        return value ? kvo::Vec3(value->value()->x(), value->value()->y(), value->value()->z())
                     : kvo::Vec3(NAN, NAN, NAN);
    }

    std::shared_ptr<OutputSignalQueue> outputs = OutputSignalQueue::create();
    OutputSignalListenerRef outputListener =
        new OutputSignalListener(result.assembly().get(), result.scene(), outputs);
};

class SteppedOutputsTest : public test::ApiTest {};

// The pendulum swings under gravity; after every step its angle output is the hinge's angle, its
// speed the hinge's speed, the bob's position its frame's, and its top connector, on the hinge's
// axis, stays at the pivot.
TEST_F(SteppedOutputsTest, ThePendulumsOutputsFollowItsSwing)
{
    ObservedFixture model(testing::pendulumFixture, bundlePath());
    const auto& assembly = *model.result.assembly();
    const kvo::Constraint1DOF* swing = assembly.getConstraint1DOF("swing", true);
    const kvo::RigidBody* bob = assembly.getRigidBody("bob", true);
    ASSERT_NE(swing, nullptr);
    ASSERT_NE(bob, nullptr);
    const kvo::Vec3 pivot = bob->getFrame()->getMatrix().transformPoint(kvo::Vec3(0, 0, 0.5));
    velmora::log::LogCapture capture(spdlog::level::warn);
    std::vector<double> angles;
    for (int step = 0; step < 40; ++step) {
        model.simulation->stepForward();
        SCOPED_TRACE(step);
        const auto angle = model.valueOf<Signals::RealValue>("swing_angle");
        ASSERT_NE(angle, nullptr);
        EXPECT_EQ(angle->value(), swing->getAngle());
        angles.push_back(angle->value());
        EXPECT_EQ(model.valueOf<Signals::RealValue>("swing_speed")->value(),
                  swing->getCurrentSpeed());
        EXPECT_EQ(model.vectorOf("bob_position"), bob->getFrame()->getTranslate());
        const kvo::Vec3 top = model.vectorOf("top_position");
        EXPECT_NEAR((top - pivot).length(), 0.0, 1e-3);
    }
    EXPECT_TRUE(capture.texts().empty());
    // Gravity swings it from its start through hanging to the other side.
    EXPECT_NEAR(angles.front(), 0.1, 0.01);
    EXPECT_LT(*std::min_element(angles.begin(), angles.end()), -0.05);
    // The top connector, held at the pivot, hardly accelerates, where the bob's centre does.
    EXPECT_LT(model.vectorOf("top_acceleration").length(), 0.1 * bob->getAcceleration().length());
}

// The two like arms fill the queue with their value signals, then one robot output signal per
// arm; a speed input on the left arm turns the left arm's angles only.
TEST_F(SteppedOutputsTest, EachRobotOutputReadsItsOwnArm)
{
    ObservedFixture model(testing::twoArmsFixture, bundlePath());
    const auto input = model.member<Signals::Input>("left.speed1");
    model.run(20, [&] { return Signals::RealInputSignal::create(1.5, input); });
    const auto signals = model.outputs->getSignals();
    const std::vector<std::string> order = {"left.angle1",  "left.angle2",  "left.tip",
                                            "right.angle1", "right.angle2", "right.tip",
                                            "left.output",  "right.output"};
    ASSERT_EQ(signals.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(signals[i]->source(), model.member<Signals::Output>(order[i])) << order[i];
    }
    for (const char* arm : {"left", "right"}) {
        SCOPED_TRACE(arm);
        const auto robot = std::dynamic_pointer_cast<velmora::Robotics::Signals::RobotOutputSignal>(
            model.signalsOf(std::string(arm) + ".output").at(0));
        ASSERT_NE(robot, nullptr);
        EXPECT_EQ(robot->angles(), (std::vector<double>{model.mate(arm, "joint1").getAngle(),
                                                        model.mate(arm, "joint2").getAngle()}));
    }
    EXPECT_GT(model.mate("left", "joint1").getAngle(), 0.1);
    EXPECT_NEAR(model.mate("right", "joint1").getAngle(), 0.0, 1e-3);
}

// Each motor's torque output reads the motor of the joint it drives, wherever the motor sits
// (SignalSupport.h): after a step, one signal of that controller's torque.
TEST_F(SteppedOutputsTest, AMotorsTorqueIsReadWhereverItIsPlaced)
{
    ObservedFixture model(testing::motorPlacementsFixture, bundlePath());
    const auto input = model.member<Signals::Input>(test::motorPlacements[0].input());
    model.run(5, [&] { return Signals::RealInputSignal::create(0.5, input); });
    for (const test::MotorPlacement& placement : test::motorPlacements) {
        SCOPED_TRACE(placement.title);
        const auto torque = model.valueOf<Signals::RealValue>(placement.torque());
        ASSERT_NE(torque, nullptr);
        EXPECT_EQ(torque->value(), test::jointAt(*model.result.assembly(), placement.joint())
                                       ->getMotor1D()
                                       ->getCurrentForce(0));
    }
}

} // namespace
} // namespace kvovelmora
