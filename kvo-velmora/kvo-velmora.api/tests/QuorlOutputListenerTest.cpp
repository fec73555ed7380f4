// The remote-control output listener: the sensor message of a step's output signals (robot
// objects, their named sensors, the plain signals when no robot signal came), each reading kind
// of a named sensor, and the answer at the last-step point: sensor values, a requested reset, or
// nothing without a pending request or once retired; and failures of the answer, which stay in
// the listener.

#include "QuorlSupport.h"
#include "SignalSupport.h"

#include "kvovelmora/QuorlOutputListener.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics/Signals/Acceleration3DValue.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/AngularAcceleration3DValue.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/AngularVelocity3DValue.h"
#include "velmora/Physics/Signals/BoolValue.h"
#include "velmora/Physics/Signals/Force1DValue.h"
#include "velmora/Physics/Signals/Force3DValue.h"
#include "velmora/Physics/Signals/IntValue.h"
#include "velmora/Physics/Signals/Position3DValue.h"
#include "velmora/Physics/Signals/RPYvalue.h"
#include "velmora/Physics/Signals/Torque1DValue.h"
#include "velmora/Physics/Signals/Torque3DValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics/Signals/Velocity3DValue.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"
#include "velmora/Robotics/Signals/SensorValues.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {
namespace {

namespace Signals = velmora::Physics::Signals;
namespace Robotics = velmora::Robotics::Signals;
using velmora::Math::Vec3;

// Builds the two-arm model on the first call and hands out that same instance afterwards. Its
// output ports serve as sources of hand-made signals, so these tests need no simulation step to
// fill a queue.
const test::EvaluatedModel& armsModel()
{
    static const test::EvaluatedModel model(testing::signalFixtureText(testing::twoArmsFixture),
                                            "Scene");
    return model;
}

// Paths are relative to the model's root: "left.angle2" finds the port whose source name appears
// as "Scene.left.angle2" in the messages.
std::shared_ptr<Signals::Output> armOutput(const std::string& path)
{
    return armsModel().member<Signals::Output>(path);
}

// A robot signal of the arm's output port with the angles and the named sensors given.
OutputSignalPtr armSignal(const std::string& arm, std::vector<double> angles,
                          std::vector<std::shared_ptr<Signals::Value>> objectValues,
                          std::vector<std::shared_ptr<Robotics::SensorValues>> sensors)
{
    // Each angle gets the arm's angle1 port as its source, however many there are. The expected
    // angleSensors therefore follow the order of this list, not the ports: {0.5, 0.25} must come
    // out as [0.5, 0.25].
    std::vector<std::shared_ptr<Signals::ValueOutputSignal>> angleSignals;
    for (const double angle : angles) {
        angleSignals.push_back(
            Signals::ValueOutputSignal::from_angle(angle, armOutput(arm + ".angle1")));
    }
    // The last argument is the port that places the signal under a robot. With the "left.output"
    // port it goes under the key "left"; a null port there makes the message leave the signal out.
    return Robotics::RobotOutputSignal::create(std::move(angleSignals), {}, {},
                                               std::move(objectValues), std::move(sensors),
                                               armOutput(arm + ".output"));
}

std::shared_ptr<Robotics::SensorValues> sensorValues(const std::string& name, double angle)
{
    return Robotics::SensorValues::create(name, {Signals::AngleValue::create(angle)});
}

std::shared_ptr<Vec3> xyz(double x, double y, double z)
{
    return Vec3::from_xyz(x, y, z);
}

// One queue content with the message and the warnings it must give. The logs are compared as a
// whole, in order, so an empty list demands that nothing is logged.
struct SensorMessageCase {
    const char* title;
    std::vector<OutputSignalPtr> signals;
    // The expected message's text form, beside its type and time.
    std::string expected;
    std::vector<std::string> logs;
};

// One robot signal in the queue is enough to keep the plain signals out, even if that robot signal
// is itself ignored. The "signals" object appears only when no robot signal came.
TEST(QuorlSensorMessage, RobotSignalsGoUnderTheirRobotsAndPlainSignalsOnlyWithoutThem)
{
    // The second row covers naming: "Scene.left.camera" loses the robot's prefix and becomes
    // "camera", while "gauge" and the bare "Scene.left" have no such prefix to lose and stay
    // whole. Its third object value, an angle of 9, is dropped with a warning, which leaves two
    // objectSensors.
    const std::vector<SensorMessageCase> cases = {
        {"an empty queue", {}, "", {}},
        {"a robot signal with its joints, object values and named sensors",
         {armSignal("left", {0.5, 0.25},
                    {Signals::Position3DValue::create(xyz(1, 2, 3)),
                     Signals::RPYvalue::create(xyz(0.1, 0.2, 0.3)), Signals::AngleValue::create(9)},
                    {sensorValues("Scene.left.camera", 1), sensorValues("gauge", 2),
                     sensorValues("Scene.left", 3)})},
         R"(objects { key: "left" value {
                angleSensors: [0.5, 0.25]
                objectSensors { position { arr: [1, 2, 3] } }
                objectSensors { rpy { arr: [0.1, 0.2, 0.3] } }
                sensors { key: "camera" value { sensor { angle: 1 } } }
                sensors { key: "gauge" value { sensor { angle: 2 } } }
                sensors { key: "Scene.left" value { sensor { angle: 3 } } } } })",
         {"Ignoring object_value  with unsupported type"}},
        {"robot signals of two arms, plain signals beside them left out",
         {Signals::ValueOutputSignal::from_angle(7, armOutput("left.angle2")),
          armSignal("left", {1}, {}, {}), armSignal("right", {2}, {}, {})},
         R"(objects { key: "left" value { angleSensors: [1] } }
            objects { key: "right" value { angleSensors: [2] } })",
         {}},
        {"plain signals alone go under \"signals\", keyed by their sources",
         {Signals::ValueOutputSignal::from_angle(7, armOutput("left.angle2")),
          Signals::ValueOutputSignal::from_position_3d(xyz(4, 5, 6), armOutput("right.tip"))},
         R"(objects { key: "signals" value {
                sensors { key: "Scene.left.angle2" value { sensor { angle: 7 } } }
                sensors { key: "Scene.right.tip" value { sensor { position { arr: [4, 5, 6] } } } }
            } })",
         {}},
        {"a robot signal whose port is outside a robot is left out, and still counts",
         {Robotics::RobotOutputSignal::create({}, {}, {}, {}, {}, nullptr),
          Signals::ValueOutputSignal::from_angle(7, armOutput("left.angle2"))},
         "",
         {"null is not in a Robot - it will be ignored"}},
    };
    for (const SensorMessageCase& row : cases) {
        SCOPED_TRACE(row.title);
        // A new capture for each row, made before the message is built, so that it holds the
        // warnings of this row alone.
        velmora::log::LogCapture capture(spdlog::level::warn);
        const auto message = createSensorMessage(row.signals, 1.5);
        EXPECT_EQ(capture.texts(), row.logs);
        // The type and the time 1.5 are common to all rows and put in front here, so a row spells
        // out only its objects. For the empty queue the message is this prefix and nothing more.
        const auto expected = quorl::test::messageOf(
            "SensorMessage",
            "messageType: SensorMessageType simVars { simulatedTime: 1.5 } " + row.expected);
        // The message is serialized and parsed again, so the comparison is of what a controller
        // would read from the wire, not of the builder's own state.
        quorl::protobuf::SensorMessage received;
        ASSERT_TRUE(received.ParseFromString(message->serializeToBytes()));
        EXPECT_EQ(received.DebugString(), expected->DebugString());
    }
}

// The named sensor's readings after withSensorValue with each value, in text form.
std::string readingOf(const std::shared_ptr<Signals::Value>& value)
{
    const auto builder = quorl::SensorMessageBuilder::builder();
    // "probe" is the name used in warnings, while "o" and "s" are the keys in the message. The
    // tests below look for "probe" in the log texts.
    withSensorValue(value, builder->object("o").sensor("s"), "probe");
    const auto message = builder->withSimulatedTime(0).build();
    quorl::protobuf::SensorMessage received;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile
    // in a function that returns a string.
    EXPECT_TRUE(received.ParseFromString(message->serializeToBytes()));
    // The entry "s" exists even when withSensorValue adds nothing to it, which is why a skipped
    // value reads as an empty string here and the lookup still succeeds.
    std::string text = received.objects().at("o").sensors().at("s").ShortDebugString();
    // Dropping the blanks frees the expected texts from the printer's spacing: "sensor { angle: 2
    // }" becomes "sensor{angle:2}", and repeated numbers run together as "arr:1arr:2arr:3".
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

TEST(QuorlSensorMessage, EachValueKindHasItsReading)
{
    // Each value has its own field in the reading. The same components 1, 2, 3 are used for all
    // the vectors, so only the field name tells the kinds apart.
    const std::vector<std::pair<std::shared_ptr<Signals::Value>, std::string>> cases = {
        {Signals::AngularVelocity1DValue::create(1), "sensor{angularVelocity1d:1}"},
        {Signals::AngleValue::create(2), "sensor{angle:2}"},
        {Signals::Torque1DValue::create(3), "sensor{torque1d:3}"},
        {Signals::Position3DValue::create(xyz(1, 2, 3)), "sensor{position{arr:1arr:2arr:3}}"},
        {Signals::RPYvalue::create(xyz(1, 2, 3)), "sensor{rpy{arr:1arr:2arr:3}}"},
        {Signals::AngularAcceleration3DValue::create(xyz(1, 2, 3)),
         "sensor{angularAcceleration3d{arr:1arr:2arr:3}}"},
        {Signals::Acceleration3DValue::create(xyz(1, 2, 3)),
         "sensor{acceleration3d{arr:1arr:2arr:3}}"},
        {Signals::AngularVelocity3DValue::create(xyz(1, 2, 3)),
         "sensor{angularVelocity3d{arr:1arr:2arr:3}}"},
        {Signals::Velocity3DValue::create(xyz(1, 2, 3)), "sensor{velocity3d{arr:1arr:2arr:3}}"},
        {Signals::BoolValue::create(true), "sensor{activated:true}"},
    };
    // One capture spans the whole loop; the check after it proves that none of these kinds went
    // through a fallback that warns.
    velmora::log::LogCapture capture(spdlog::level::warn);
    for (const auto& [value, reading] : cases) {
        EXPECT_EQ(readingOf(value), reading) << value->getTypeNames().back();
    }
    EXPECT_TRUE(capture.texts().empty());
}

TEST(QuorlSensorMessage, ThreeComponentValuesWithoutAReadingAreSkippedEveryTime)
{
    // Three values without a reading, a null pointer among them, must give three equal warnings.
    // Unlike the fallback to an angle tested below, this warning is repeated each time.
    velmora::log::LogCapture capture(spdlog::level::warn);
    EXPECT_EQ(readingOf(Signals::Force3DValue::create(xyz(1, 2, 3))), "");
    EXPECT_EQ(readingOf(Signals::Torque3DValue::create(xyz(1, 2, 3))), "");
    EXPECT_EQ(readingOf(nullptr), "");
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>(3, "Unknown Sensor Value type for probe - skipping"));
}

// The only test that sends these kinds: the warnings come at most once in the process, whatever
// the order the tests run in.
TEST(QuorlSensorMessage, OtherRealAndIntegerValuesGoAsAnglesWithOneWarningEach)
{
    // Three rounds send six values, yet each of the two texts may be logged once at most. The
    // bounds are upper ones because a repeated run in the same process may find the warnings
    // already spent and log none.
    velmora::log::LogCapture capture(spdlog::level::warn);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(readingOf(Signals::Force1DValue::create(4)), "sensor{angle:4}");
        EXPECT_EQ(readingOf(Signals::IntValue::create(5)), "sensor{angle:5}");
    }
    const auto texts = capture.texts();
    EXPECT_LE(std::count(texts.begin(), texts.end(),
                         "Unknown Sensor RealValue type for probe - sending as angle!"),
              1);
    EXPECT_LE(std::count(texts.begin(), texts.end(),
                         "Unknown Sensor IntValue type for probe - sending as angle!"),
              1);
    EXPECT_LE(texts.size(), 2u);
}

// Plays the controller's side by hand: request() leaves the server owing a reply, and a direct
// call of last() stands for the end of a step. Members are initialized in the order declared, so
// the listener must stay below the server and the queue it is built from.
class QuorlOutputListenerTest : public ::testing::Test {
protected:
    // A request received, so that a reply is due.
    void request()
    {
        scripted->frames = {quorl::test::bytes("08 06")};
        // The receive is what moves the server to the state where it must send; setting the frames
        // alone would leave last() with nothing to answer. A failed ASSERT here ends only this
        // helper, not the test that called it.
        ASSERT_NE(scripted->receive(false), nullptr);
    }

    // The same object is held twice: as the scripted type, to set frames and read the replies, and
    // below as the plain server the listener works with.
    std::shared_ptr<test::ScriptedServer> scripted = std::make_shared<test::ScriptedServer>();
    std::shared_ptr<quorl::Server> server = scripted;
    std::shared_ptr<OutputSignalQueue> queue = OutputSignalQueue::create();
    QuorlOutputListenerRef listener = new QuorlOutputListener(server, queue);
};

TEST_F(QuorlOutputListenerTest, WithoutAPendingRequestNothingIsSent)
{
    // The reset is asked for before any request is there. last() must then warn and send nothing,
    // and must also keep the reset instead of using it up.
    listener->sendResetMessage();
    velmora::log::LogCapture capture(spdlog::level::warn);
    listener->last(0.1);
    EXPECT_TRUE(scripted->replies.empty());
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Must recv - skipping signal output"});

    // The reset waits for the next request.
    request();
    listener->last(0.2);
    ASSERT_EQ(scripted->replies.size(), 1u);
    EXPECT_EQ(test::replyType(scripted->replies[0]), quorl::protobuf::ResetMessageType);
}

TEST_F(QuorlOutputListenerTest, AResetAnswersOneRequestThenSensorValuesFollow)
{
    // The signal is in the queue from the start, so the first reply being a reset shows that a
    // reset takes precedence over sensor values that are ready.
    queue->send(armSignal("left", {0.5}, {}, {}));
    listener->sendResetMessage();
    // Two full rounds of request and answer: the one at 0.1 uses up the reset, and the one at 0.2
    // carries the angle 0.5 and its own time.
    for (const double time : {0.1, 0.2}) {
        request();
        listener->last(time);
    }
    ASSERT_EQ(scripted->replies.size(), 2u);
    EXPECT_EQ(test::replyType(scripted->replies[0]), quorl::protobuf::ResetMessageType);
    quorl::protobuf::SensorMessage sensors;
    ASSERT_TRUE(sensors.ParseFromString(scripted->replies[1]));
    EXPECT_EQ(sensors.messagetype(), quorl::protobuf::SensorMessageType);
    EXPECT_EQ(sensors.simvars().simulatedtime(), 0.2);
    EXPECT_EQ(sensors.objects().at("left").anglesensors(0), 0.5);
    // The queue is read, not emptied.
    EXPECT_EQ(queue->size(), 1u);
}

TEST_F(QuorlOutputListenerTest, ARetiredListenerAnswersNoMore)
{
    // Retired first, then asked: last() leaves without a reply and without the warning about a
    // missing request, and the server still owes its answer, so mustSend() stays true.
    listener->retire();
    request();
    velmora::log::LogCapture capture(spdlog::level::warn);
    listener->last(0.1);
    EXPECT_TRUE(scripted->replies.empty());
    EXPECT_TRUE(server->mustSend());
    EXPECT_TRUE(capture.texts().empty());
}

// A scripted server whose next send fails with the exception given.
class FailingSendServer : public test::ScriptedServer {
public:
    // Called in place of the next send and expected to throw. While it is empty, frames go to the
    // scripted server as usual.
    std::function<void()> failure;

protected:
    bool sendFrame(const std::string& bytes) override
    {
        // The exchange clears the failure before it is called, so it strikes once. The error reply
        // that the listener sends next passes through to the base class and is recorded; otherwise
        // it would fail too.
        if (const auto fail = std::exchange(failure, nullptr)) {
            fail();
        }
        return test::ScriptedServer::sendFrame(bytes);
    }
};

// One exception thrown while replying, the exact error log it must leave, and what the controller
// gets.
struct AnswerFailure {
    const char* what;
    std::function<void()> failure;
    std::vector<std::string> errors;
    // The error reply that answers the request instead; none when the socket was reopened, and
    // the request with it dropped.
    std::optional<std::string> reply;
};

TEST(QuorlOutputListenerFailures, NothingLeavesTheStepAndARequestLeftPendingIsAnswered)
{
    // The rows differ in how the request ends. A ZeroMQ error reopens the socket and the request
    // is lost with it; any other exception, even a thrown int, leaves the socket usable, so the
    // controller gets the logged text as an error reply.
    const std::vector<AnswerFailure> failures = {
        {"a socket failure reopens the socket",
         [] { throw zmq::error_t(ETERM); },
         {"Remote-control socket failed: Context was terminated - reopening it"},
         std::nullopt},
        {"another failure is answered with an error",
         [] { throw std::runtime_error("no room"); },
         {"Remote-control reply failed: no room"},
         "Remote-control reply failed: no room"},
        {"a failure of no standard kind",
         [] { throw 1; },
         {"Remote-control reply failed: unknown exception"},
         "Remote-control reply failed: unknown exception"},
    };
    for (const AnswerFailure& row : failures) {
        SCOPED_TRACE(row.what);
        const auto failing = std::make_shared<FailingSendServer>();
        std::shared_ptr<quorl::Server> server = failing;
        // The listener has no queue here. It still gets as far as sending, which is where the
        // failure waits.
        QuorlOutputListenerRef listener = new QuorlOutputListener(server, nullptr);
        failing->frames = {quorl::test::bytes("08 06")};
        ASSERT_NE(failing->receive(false), nullptr);
        // Set only after the request was received, right before the one call whose reply is to
        // fail.
        failing->failure = row.failure;
        velmora::log::LogCapture capture(spdlog::level::err);
        EXPECT_NO_THROW(listener->last(0.1));
        EXPECT_EQ(capture.texts(), row.errors);
        // Holds for both outcomes: whether the request was answered with an error or dropped with
        // the old socket, the server must be ready for the next one and not stuck owing a reply.
        EXPECT_TRUE(server->mustReceive());
        if (row.reply) {
            ASSERT_EQ(failing->replies.size(), 1u);
            EXPECT_EQ(test::errorText(failing->replies[0]), *row.reply);
        } else {
            EXPECT_TRUE(failing->replies.empty());
        }
    }
}

// Here the reopening fails as well, and the listener runs inside a real simulation step instead of
// being called directly.
TEST(QuorlOutputListenerFailures, AStoppedServerIsLoggedAndTheStepGoesOn)
{
    auto stopped = std::make_shared<test::ScriptedServer>();
    stopped->frames = {quorl::test::bytes("08 06")};
    // The request has to be received before the stop, so that a reply is due when the step ends;
    // without one, last() would skip the send and never touch the closed socket.
    ASSERT_NE(stopped->receive(false), nullptr);
    stopped->stop();
    std::shared_ptr<quorl::Server> server = stopped;
    QuorlOutputListenerRef listener = new QuorlOutputListener(server, nullptr);
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation(false);
    simulation->add(listener.get(), QuorlOutputListener::RECOMMENDED_PRIO);
    velmora::log::LogCapture capture(spdlog::level::err);
    EXPECT_NO_THROW(simulation->stepForward());
    // Two errors in this order: the reply fails on the closed socket, then the attempt to reopen
    // it fails for the same reason. Neither may escape from stepForward().
    EXPECT_EQ(capture.texts(),
              (std::vector<std::string>{
                  "Remote-control socket failed: Socket operation on non-socket - reopening it",
                  "Remote-control socket not reopened: Socket operation on non-socket"}));
}

TEST_F(QuorlOutputListenerTest, IsALastStepListenerNamedAfterItsClass)
{
    EXPECT_EQ(listener->getName().str(), "QuorlOutputListener");
    // Compared for equality and not as a bit test, so a listener activated for a further point of
    // the step would fail here too.
    EXPECT_EQ(listener->getActivationMask(), kvoSDK::EventListener::LAST_STEP);
}

} // namespace
} // namespace kvovelmora
