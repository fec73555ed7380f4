// The input-signal listener's life: what its construction logs, signals queued before it is
// added, when a signal sent at each point of a step is applied, repeated targets, the
// drive-train torque kept on its motor, like-named drive-train parts of two systems, robot input
// signals, and listeners that lost or never had their assembly or queue.

#include "SignalSupport.h"

#include "kvo/TargetSpeedController.h"
#include "kvoDriveTrain/CombustionEngine.h"
#include "kvoDriveTrain/Gear.h"
#include "kvoPowerLine/RotationalUnit.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/Vec3InputSignal.h"
#include "velmora/Robotics/Signals/RobotInput.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {
namespace {

using test::HandBuiltEngine;
using test::real;

const std::string lateWarning =
    "While adding listener to simulation there were signals present - indicating that signals "
    "are sent \"late\", i.e. end up in the next step instead of current. A common cause is to "
    "not send them at latest in preCollide with highest priority";

TEST(InputSignalListenerTest, ConstructionLogsWhatTheListenerCannotReach)
{
    struct Case {
        const char* title;
        std::function<kvoSDK::AssemblyRef()> assembly;
        std::vector<std::string> logs;
        // Whether a throttle signal reaches the engine unit of the power line.
        bool reachesPowerLine;
    };
    const Case cases[] = {
        {"an assembly with its power line",
         [] { return HandBuiltEngine("Rig").assembly; },
         {},
         true},
        {"no assembly",
         [] { return kvoSDK::AssemblyRef(); },
         {"InputSignalListener created with null assembly"},
         false},
        {"no power line",
         [] { return HandBuiltEngine("Rig", false).assembly; },
         {"InputSignalListener created with invalid assembly missing VelmoraPowerLine"},
         false},
        {"a plain assembly of the power line's name",
         [] {
             HandBuiltEngine engine("Rig", false);
             engine.member<kvoSDK::Assembly>("VelmoraPowerLine");
             return engine.assembly;
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const kvoSDK::AssemblyRef assembly = c.assembly();
        kvo::ref_ptr<kvoDriveTrain::CombustionEngine> unit(new kvoDriveTrain::CombustionEngine());
        unit->setName("engine");
        if (auto* powerLine = assembly ? findPowerLine(*assembly) : nullptr) {
            powerLine->add(unit.get());
        }
        velmora::log::LogCapture capture(spdlog::level::warn);
        test::ListenedEngine listened(assembly.get());
        EXPECT_EQ(capture.texts(), c.logs);
        EXPECT_EQ(listened.listener->getName().str(), "InputSignalListener");
        EXPECT_EQ(listened.listener->getActivationMask(), kvoSDK::EventListener::PRE_COLLIDE);
        capture.clear();
        listened.step(real("throttle_in", 0.5));
        EXPECT_EQ(unit->getThrottle(), c.reachesPowerLine ? 0.5 : 0.0);
        EXPECT_TRUE(capture.texts().empty()) << "a missing power line passes signals over";
    }
}

TEST(InputSignalListenerTest, SignalsQueuedBeforeTheListenerIsAddedAreDropped)
{
    HandBuiltEngine engine("Rig");
    auto* motor = engine.controller<kvo::TargetSpeedController>("rotary");
    const auto queue = InputSignalQueue::create();
    for (const double speed : {1.0, 2.0, 3.0}) {
        queue->send(real("rotary_in", speed));
    }
    const InputSignalListenerRef listener(new InputSignalListener(engine.assembly.get(), queue));
    const kvoSDK::SimulationRef simulation(new kvoSDK::Simulation(false));
    velmora::log::LogCapture capture(spdlog::level::warn);
    simulation->add(listener.get(), InputSignalListener::RECOMMENDED_PRIO);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{lateWarning});
    EXPECT_TRUE(queue->empty());
    simulation->stepForward();
    EXPECT_EQ(motor->getSpeed(), 0.0);

    // Added again to its simulation, it is not: nothing is dropped.
    queue->send(real("rotary_in", 4.0));
    EXPECT_FALSE(simulation->add(listener.get(), InputSignalListener::RECOMMENDED_PRIO));
    simulation->stepForward();
    EXPECT_EQ(motor->getSpeed(), 4.0);

    // Added with nothing queued, it warns of nothing.
    capture.clear();
    simulation->add(
        InputSignalListenerRef(new InputSignalListener(engine.assembly.get(), queue)).get());
    EXPECT_TRUE(capture.texts().empty());
}

// Sends its signal at the points of a step its mask selects.
class Sender : public kvoSDK::StepEventListener {
public:
    Sender(int mask, std::shared_ptr<InputSignalQueue> queue, InputSignalPtr signal)
        : kvoSDK::StepEventListener(mask)
        , m_queue(std::move(queue))
        , m_signal(std::move(signal))
    {}

    void preCollide(const kvo::TimeStamp& /*time*/) override { m_queue->send(m_signal); }
    void post(const kvo::TimeStamp& /*time*/) override { m_queue->send(m_signal); }

private:
    std::shared_ptr<InputSignalQueue> m_queue;
    InputSignalPtr m_signal;
};

TEST(InputSignalListenerTest, ASignalCountsInTheStepItIsSentBeforeTheListenerRuns)
{
    struct Case {
        const char* title;
        int mask;
        int priority;
        int stepsUntilApplied;
    };
    const Case cases[] = {
        {"before collision detection, at the sending priority", kvoSDK::EventListener::PRE_COLLIDE,
         InputSignalListener::SEND_SIGNAL_PRIO, 1},
        {"before collision detection, below the listener", kvoSDK::EventListener::PRE_COLLIDE,
         InputSignalListener::RECOMMENDED_PRIO - 1, 2},
        {"after the step", kvoSDK::EventListener::POST_STEP, InputSignalListener::SEND_SIGNAL_PRIO,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        HandBuiltEngine engine("Rig");
        auto* motor = engine.controller<kvo::TargetSpeedController>("rotary");
        test::ListenedEngine listened(engine.assembly.get());
        listened.simulation->add(
            kvoSDK::StepEventListenerRef(new Sender(c.mask, listened.queue, real("rotary_in", 4.0)))
                .get(),
            c.priority);
        for (int step = 1; step <= 2; ++step) {
            listened.simulation->stepForward();
            EXPECT_EQ(motor->getSpeed(), step >= c.stepsUntilApplied ? 4.0 : 0.0) << step;
        }
    }
}

TEST(InputSignalListenerTest, TwoSignalsForOneTargetAreBothAppliedTheLaterLast)
{
    HandBuiltEngine engine("Rig");
    auto* motor = engine.controller<kvo::TargetSpeedController>("rotary");
    auto* unit = engine.part<kvoPowerLine::RotationalUnit>("shaft");
    test::ListenedEngine listened(engine.assembly.get());
    for (const double speed : {1.0, 2.0}) {
        listened.queue->send(real("rotary_in", speed));
    }
    listened.queue->send(real("drive_in", 3.0));
    listened.queue->send(real("drive_in", -1.0));
    listened.simulation->stepForward();
    EXPECT_EQ(motor->getSpeed(), 2.0);
    EXPECT_EQ(unit->getRotationalDimension()->getTorque(), -1.0);
}

// A drive-train torque motor's torque goes to the first of its charges' holders with a unit (the
// rig's motor sits on a connector of the rig itself, then on the shaft), held within its efforts
// (-5 to 5), and stays on the model motor for its torque output until the next one.
TEST(InputSignalListenerTest, ADriveTrainTorqueGoesToTheFirstUnitAndStaysOnItsMotor)
{
    // A model of its own: the torque stays on the motor.
    const test::EvaluatedModel rig(test::textOfFile(VELMORA_SIGNAL_RIG_FILE), "Rig");
    const auto motor = rig.member("drive");
    const auto input = rig.member<velmora::Physics::Signals::Input>("drive_in");
    const std::string stored = "___the__last__motor__torque___";
    HandBuiltEngine engine("Rig");
    auto* unit = engine.part<kvoPowerLine::RotationalUnit>("shaft");
    test::ListenedEngine listened(engine.assembly.get());
    EXPECT_FALSE(motor->getDynamic(stored).isReal());
    struct Step {
        double value;
        double applied;
    };
    for (const Step& step : {Step{10.0, 5.0}, Step{-2.0, -2.0}}) {
        SCOPED_TRACE(step.value);
        velmora::log::LogCapture capture(spdlog::level::warn);
        listened.step(velmora::Physics::Signals::RealInputSignal::create(step.value, input));
        EXPECT_EQ(capture.texts(),
                  std::vector<std::string>{
                      "Corrupt simulation unable to process input for Rig.drive_in"});
        EXPECT_EQ(unit->getRotationalDimension()->getTorque(), step.applied);
        ASSERT_TRUE(motor->getDynamic(stored).isReal());
        EXPECT_EQ(motor->getDynamic(stored).asReal(), step.applied);
    }
}

// A robot input signal is passed over itself; the signals it gives its robot's targets are
// applied after every directly sent signal of the step. A count of values or events that does
// not match the targets gives nothing of that group, with a warning.
class RobotSignalsTest : public test::ApiTest {
protected:
    InputSignalPtr robotSignal(const std::string& arm, std::vector<double> values,
                               std::vector<bool> events) const
    {
        std::vector<std::shared_ptr<velmora::Physics::Signals::RealValue>> made;
        for (const double value : values) {
            made.push_back(velmora::Physics::Signals::AngularVelocity1DValue::create(value));
        }
        return velmora::Robotics::Signals::RobotInputSignal::from_values(
            made, std::move(events),
            arms.member<velmora::Robotics::Signals::RobotInput>(arm + ".input"));
    }

    InputSignalPtr speed(const std::string& input, double value) const
    {
        return velmora::Physics::Signals::RealInputSignal::create(
            value, arms.member<velmora::Physics::Signals::Input>(input));
    }

    kvo::TargetSpeedController& motor(const std::string& arm, const std::string& joint) const
    {
        return *arms.mate(arm, joint).getMotor1D();
    }

    test::LoadedFixture arms{testing::twoArmsFixture, bundlePath()};
};

TEST_F(RobotSignalsTest, RobotSignalsComeAfterTheDirectOnes)
{
    arms.queue->send(robotSignal("left", {1.0, -0.5}, {false}));
    arms.queue->send(speed("left.speed1", 3.0));
    arms.queue->send(speed("right.speed2", 0.25));
    velmora::log::LogCapture capture(spdlog::level::warn);
    arms.simulation->stepForward();
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_EQ(motor("left", "joint1").getSpeed(), 1.0);
    EXPECT_EQ(motor("left", "joint2").getSpeed(), -0.5);
    EXPECT_FALSE(motor("left", "joint2").getEnable()) << "the hold event switched it off";
    EXPECT_EQ(motor("right", "joint1").getSpeed(), 0.0);
    EXPECT_EQ(motor("right", "joint2").getSpeed(), 0.25);
    EXPECT_TRUE(motor("right", "joint2").getEnable());
}

TEST_F(RobotSignalsTest, AGroupOfTheWrongSizeGivesNothing)
{
    arms.queue->send(robotSignal("right", {2.0}, {false}));
    velmora::log::LogCapture capture(spdlog::level::warn);
    arms.simulation->stepForward();
    EXPECT_EQ(capture.texts(), std::vector<std::string>{
                                   "RobotInputSignal contained 1 values, but targets had 2 value "
                                   "targets - will not propagate value signals!"});
    EXPECT_EQ(motor("right", "joint1").getSpeed(), 0.0);
    EXPECT_FALSE(motor("right", "joint2").getEnable());
}

class LikeDriveTrainsTest : public test::ApiTest {};

// The like-named parts of two drive trains share the one power line: a gear ratio and a throttle
// sent to one system reach its own gear and engine, and leave the other's as they were.
TEST_F(LikeDriveTrainsTest, EachInputReachesThePartOfItsOwnSystem)
{
    const std::vector<std::string> drives{"front", "rear"};
    for (const std::string& driven : drives) {
        SCOPED_TRACE(driven);
        test::LoadedFixture model(testing::likeDriveTrainsFixture, bundlePath());
        for (const auto& [input, value] : {std::pair{".ratio", 3.0}, {".throttle", 0.7}}) {
            model.queue->send(velmora::Physics::Signals::RealInputSignal::create(
                value, model.member<velmora::Physics::Signals::Input>(driven + input)));
        }
        velmora::log::LogCapture capture(spdlog::level::warn);
        model.simulation->stepForward();
        EXPECT_TRUE(capture.texts().empty());
        kvoPowerLine::PowerLine& powerLine = *findPowerLine(*model.result.assembly());
        for (const std::string& drive : drives) {
            const bool sent = drive == driven;
            const auto* gear = dynamic_cast<const kvoDriveTrain::Gear*>(
                findConnector(powerLine.getConnectors(), drive + ".gear").get());
            const auto* engine = dynamic_cast<const kvoDriveTrain::CombustionEngine*>(
                powerLine.getUnit(kvo::Name(drive + ".engine")));
            ASSERT_NE(gear, nullptr) << drive;
            ASSERT_NE(engine, nullptr) << drive;
            EXPECT_EQ(gear->getGearRatio(), sent ? 3.0 : 1.0) << drive;
            EXPECT_EQ(engine->getThrottle(), sent ? 0.7 : 0.0) << drive;
        }
    }
}

TEST(InputSignalListenerTest, WithoutItsAssemblyTheListenerPassesOverWhatNeedsIt)
{
    // A joint and a body the listener found before its assembly went, and a signal of each kind
    // that needs the assembly or the power line: those are passed over, while the controller
    // the listener holds is still written, reaching nothing.
    auto engine = std::make_unique<HandBuiltEngine>("Rig");
    const kvo::ref_ptr<kvo::TargetSpeedController> motor =
        engine->controller<kvo::TargetSpeedController>("rotary");
    const kvo::RigidBodyRef body = engine->member<kvo::RigidBody>("body");
    kvo::ref_ptr<kvoDriveTrain::CombustionEngine> unit(
        engine->part<kvoDriveTrain::CombustionEngine>("engine"));
    test::ListenedEngine listened(engine->assembly.get());
    engine.reset();

    velmora::log::LogCapture capture(spdlog::level::warn);
    for (const auto& signal :
         {real("rotary_in", 1.5), real("throttle_in", 0.5), test::vec3("velocity_in", 1, 2, 3),
          test::boolean("enable_in", false), real("shaft_motor_in", 1.0)}) {
        listened.step(signal);
    }
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_EQ(motor->getSpeed(), 1.5);
    EXPECT_EQ(body->getVelocity(), kvo::Vec3());
    EXPECT_EQ(unit->getThrottle(), 0.0);
}

TEST(InputSignalListenerTest, WithoutAnAssemblyItFindsNothing)
{
    test::ListenedEngine listened(nullptr);
    velmora::log::LogCapture capture(spdlog::level::warn);
    for (const auto& signal : {real("rotary_in", 1.5), real("force_in", 1.0),
                               real("shaft_motor_in", 1.0), test::boolean("enable_in", true)}) {
        listened.step(signal);
    }
    EXPECT_EQ(capture.texts(), std::vector<std::string>{
                                   "Corrupt simulation unable to process input for Rig.rotary_in"});
}

// What sets no behaviour of its own: an empty queue entry and a vector signal without its vector
// are passed over with a debug line, and a listener without a queue has nothing to apply.
TEST(InputSignalListenerTest, EmptyEntriesAndAMissingQueueAreNothingToApply)
{
    HandBuiltEngine engine("Rig");
    const kvo::RigidBodyRef body = engine.member<kvo::RigidBody>("body");
    test::ListenedEngine listened(engine.assembly.get());
    const InputSignalPtr withoutVector =
        velmora::Physics::Signals::Vec3InputSignal::create(nullptr, test::rigInput("velocity_in"));
    velmora::log::LogCapture capture(spdlog::level::debug);
    listened.queue->send(nullptr);
    listened.step(withoutVector);
    EXPECT_EQ(capture.texts(spdlog::level::debug),
              (std::vector<std::string>{
                  "An empty input signal passed over",
                  "Vec3InputSignal for Rig.velocity_in without a value passed over"}));
    EXPECT_TRUE(capture.texts(spdlog::level::err).empty());
    EXPECT_EQ(body->getVelocity(), kvo::Vec3());

    const InputSignalListenerRef queueless(new InputSignalListener(engine.assembly.get(), nullptr));
    listened.simulation->add(queueless.get(), InputSignalListener::RECOMMENDED_PRIO);
    listened.simulation->stepForward();
}

} // namespace
} // namespace kvovelmora
