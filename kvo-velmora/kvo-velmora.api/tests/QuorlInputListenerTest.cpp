// The remote-control input listener, frame by frame on a scripted server: every kind of request
// and every frame a peer can send (undeclared types, frames cut short, replies sent as requests)
// gets exactly one reply of the expected kind, or none until the step for a control message,
// with the callbacks and log lines it asks for, also when a callback throws; a socket that fails,
// on a bound server; and control messages into robot input signals in values mode and list mode.

#include "QuorlSupport.h"
#include "SignalSupport.h"

#include "LoopbackSupport.h"
#include "kvovelmora/QuorlInputListener.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <cerrno>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {
namespace {

using quorl::test::bytes;
using test::controlFrame;
using test::errorText;
using test::replyType;

namespace Protobuf = quorl::protobuf;

// Drives the input listener through preFrame and then looks at the replies, the callbacks, the
// queue and the captured log. The fixture's tests script the frames in memory, while the socket
// tests use a real server that is bound or stopped. After a request the server owes one reply, and
// until it is sent the listener takes no further frame, so a test that wants another one handled
// after a control message sends that reply itself. The last tests call the name helpers and
// sendControlSignals directly. The two models kept in static variables are evaluated at first use
// and shared.
const test::EvaluatedModel& twoArmsModel()
{
    static const test::EvaluatedModel model(testing::signalFixtureText(testing::twoArmsFixture),
                                            "Scene");
    return model;
}

// One robot whose input feeds a target of every kind the link tells apart, in a mixed order.
const test::EvaluatedModel& controlRig()
{
    // The control tests count on the order of the targets: seven of them, with grip third and p
    // last. The two angles stand apart with other kinds between them, so a test can tell taking
    // the next angle of a list from taking the value at the target's position.
    static const test::EvaluatedModel model(R"(
Bot is Robotics.Robots.Robot:
    a1 is Physics.Signals.AngleInput
    v is Physics.Signals.AngularVelocity1DInput
    grip is Physics.Signals.ActivateInput
    a2 is Physics.Signals.AngleInput
    t is Physics.Signals.Torque1DInput
    f is Physics.Signals.Force1DInput
    p is Physics.Signals.Position1DInput
    input is Robotics.Signals.RobotInput:
        targets: [a1, v, grip, a2, t, f, p]

Scene is Physics3D.System:
    bot is Bot
)",
                                            "Scene");
    return model;
}

// A robot input signal as text: each value's class and number, then the events.
std::vector<std::string> described(const InputSignalPtr& signal)
{
    const auto robotSignal =
        std::dynamic_pointer_cast<velmora::Robotics::Signals::RobotInputSignal>(signal);
    // A null signal or one of another class becomes a text of its own, so the comparison fails
    // with a readable line instead of a null access.
    if (!robotSignal) {
        return {"not a robot input signal"};
    }
    std::vector<std::string> text;
    for (const auto& value : robotSignal->values()) {
        std::ostringstream line;
        // The last type name is cut after its last colon, so a name ending in ::AngleValue becomes
        // AngleValue. Without a colon rfind gives npos, and npos + 1 is 0, which keeps the whole
        // name.
        const std::string& type = value->getTypeNames().back();
        line << type.substr(type.rfind(':') + 1) << " " << value->value();
        text.push_back(line.str());
    }
    // Events come after the values wherever their target stands: grip is the rig's third target,
    // yet its event is the last line.
    for (const bool event : robotSignal->control_events()) {
        text.push_back(event ? "event true" : "event false");
    }
    return text;
}

// scripted and server are two handles on one object: the first gives access to the scripted frames
// and replies, the second is the base type that the listener is built with. The listener has to
// stay below server and queue, because members are initialised in the order written.
class QuorlInputListenerTest : public ::testing::Test {
protected:
    std::shared_ptr<test::ScriptedServer> scripted = std::make_shared<test::ScriptedServer>();
    std::shared_ptr<quorl::Server> server = scripted;
    std::shared_ptr<InputSignalQueue> queue = InputSignalQueue::create();
    test::RecordingListener listener{server, twoArmsModel().root(), queue, 0.01, true};
};

// What one frame makes the listener do.
struct FrameCase {
    const char* title;
    std::string frame;
    // The callbacks expected, complete and in order. Each row begins by switching stepping off;
    // the control message alone switches it on again.
    std::vector<std::string> calls;
    // The reply's type, none for a control message (the output side answers after the step).
    std::optional<Protobuf::MessageType> reply;
    // The text of an error reply (its beginning).
    std::string error;
    std::size_t signals;
    // Lines from warn upwards, including those of the protobuf library: the row with invalid UTF-8
    // expects its complaint before the listener's own.
    std::vector<std::string> logs;
};

// One listener and one server go through the rows in turn, so each row has to end with no reply
// outstanding. A frame that is cut short triggers no reset, stop or signal, just autostepOff and
// an error reply. Frames with a type the listener does not serve are answered too, with one text
// for declared types and another for undeclared ones.
TEST_F(QuorlInputListenerTest, EveryFrameIsAnsweredOnceOrLeftToTheStep)
{
    const std::string notImplemented =
        "Sorry, but answering your message is not implemented on this server yet";
    // The control row names left alone. The scene has two robots, so one signal is queued and
    // right is reported as missing, which does not turn the message into an error.
    const std::vector<FrameCase> cases = {
        {"a handshake init is answered with the robots",
         "",
         {"autostepOff"},
         Protobuf::HandshakeMessageType,
         "",
         0,
         {test::unsupportedHold("left"), test::unsupportedHold("right"),
          test::unsupportedHold("left"), test::unsupportedHold("right")}},
        {"a control message queues a signal for each robot it names and waits for the step",
         controlFrame("objects { key: 'left' value { values: [1, 0, 0] controlEvents { key: 'hold' "
                      "value: true } } }"),
         {"autostepOff", "autostepOn"},
         std::nullopt,
         "",
         1,
         {"Robot name right not found in control message, skipping this robot"}},
        {"a reset reloads the scene and is answered with a reset",
         bytes("08 04"),
         {"autostepOff", "reset"},
         Protobuf::ResetMessageType,
         "",
         0,
         {}},
        {"a controller's error stops the application and frees the controller",
         bytes("08 05 1A 03 62 61 64"),
         {"autostepOff", "stopApplication"},
         Protobuf::ErrorMessageType,
         "Got error message - terminating application",
         0,
         {"Got error message - terminating application"}},
        {"a sensor request nobody answers gets an error",
         bytes("08 06"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Sensor request not answered - no sensor output on this server",
         0,
         {"Sensor request not answered - no sensor output on this server"}},
        {"a handshake sent as a request",
         bytes("08 01"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         notImplemented,
         0,
         {"Got not implemented message messageType: HandshakeMessageType\n, replying with error "
          "message"}},
        {"a sensor message sent as a request",
         bytes("08 03"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         notImplemented,
         0,
         {"Got not implemented message messageType: SensorMessageType\n, replying with error "
          "message"}},
        {"an undeclared type",
         bytes("08 07"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Serializing not implemented for: messageType: 7",
         0,
         {"Serializing not implemented for: messageType: 7\n - replying with error message"}},
        {"a negative type",
         bytes("08 FF FF FF FF FF FF FF FF FF 01"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Serializing not implemented for: messageType: -1",
         0,
         {"Serializing not implemented for: messageType: -1\n - replying with error message"}},
        {"a control message cut short applies nothing",
         bytes("08 02 12 09 0A 04 6C 65 66 74 12 00"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Malformed ControlMessage - ignored",
         0,
         {"Malformed ControlMessage - ignored"}},
        {"a control message with a robot name of invalid UTF-8 applies nothing",
         bytes("08 02 12 05 0A 01 FF 12 00"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Malformed ControlMessage - ignored",
         0,
         {"String field 'quorl.protobuf.ControlMessage.ObjectsEntry.key' contains invalid UTF-8 "
          "data when parsing a protocol buffer. Use the 'bytes' type if you intend to send raw "
          "bytes. ",
          "Malformed ControlMessage - ignored"}},
        {"a reset cut short resets nothing",
         bytes("08 04 12"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Malformed ResetMessage - ignored",
         0,
         {"Malformed ResetMessage - ignored"}},
        {"an error message cut short stops nothing",
         bytes("08 05 1A 05 61"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Malformed ErrorMessage - ignored",
         0,
         {"Malformed ErrorMessage - ignored"}},
        {"a sensor request cut short",
         bytes("08 06 10"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Malformed SensorRequestMessage - ignored",
         0,
         {"Malformed SensorRequestMessage - ignored"}},
        {"a handshake init cut short",
         bytes("08 00 10"),
         {"autostepOff"},
         Protobuf::ErrorMessageType,
         "Malformed HandshakeInitMessage - ignored",
         0,
         {"Malformed HandshakeInitMessage - ignored"}},
    };
    for (const FrameCase& row : cases) {
        SCOPED_TRACE(row.title);
        scripted->frames = {row.frame};
        // Replies, calls and queue are emptied so that the counts below belong to this row's frame
        // alone.
        scripted->replies.clear();
        listener.calls.clear();
        queue->clear();
        velmora::log::LogCapture capture(spdlog::level::warn);
        // True says that a frame was taken, not that it succeeded: the malformed and unsupported
        // ones are expected to return true as well.
        EXPECT_TRUE(listener.preFrame(0.5));
        EXPECT_EQ(listener.calls, row.calls);
        EXPECT_EQ(queue->size(), row.signals);
        EXPECT_EQ(capture.texts(), row.logs);
        // A control message leaves the server owing its reply until the step is done, so nothing
        // may have been sent yet.
        if (!row.reply) {
            EXPECT_TRUE(scripted->replies.empty());
            EXPECT_TRUE(server->mustSend());
            // The reply the step would send, so that the next case starts free.
            scripted->sendBytes("");
            continue;
        }
        // The ASSERT ends the test if no reply was sent, because replies[0] below would then read
        // past the end.
        ASSERT_EQ(scripted->replies.size(), 1u);
        EXPECT_EQ(replyType(scripted->replies[0]), *row.reply);
        // Cuts the reply's text to the length of the expected beginning, so details that follow it
        // do not matter. A shorter reply fails, since substr then returns just what there is.
        EXPECT_EQ(errorText(scripted->replies[0]).substr(0, row.error.size()), row.error);
        EXPECT_TRUE(server->mustReceive());
    }
}

// When no frame is waiting, preFrame returns false, calls autostepOff and drops the signal flag
// that the control message had set.
TEST_F(QuorlInputListenerTest, AFrameWithoutRequestOnlyReleasesAutostepping)
{
    scripted->frames = {controlFrame("objects { key: 'left' value { } }")};
    EXPECT_TRUE(listener.preFrame(0.0));
    EXPECT_TRUE(listener.is_quorl_signal_available());
    // Pays the reply owed for the control message; without it the next preFrame would return
    // before autostepOff and keep the signal flag.
    scripted->sendBytes("");
    listener.calls.clear();

    EXPECT_FALSE(listener.preFrame(0.1));
    EXPECT_EQ(listener.calls, std::vector<std::string>{"autostepOff"});
    EXPECT_FALSE(listener.is_quorl_signal_available());
}

// The second frame is a reset and stays in the script: while the control message waits for its
// reply, preFrame returns false without a callback. The signal flag survives too, unlike in a
// frame that looked for a request and found none.
TEST_F(QuorlInputListenerTest, APendingReplyBlocksTheNextRequest)
{
    scripted->frames = {controlFrame("objects { key: 'left' value { } }"), bytes("08 04")};
    EXPECT_TRUE(listener.preFrame(0.0));
    listener.calls.clear();
    EXPECT_FALSE(listener.preFrame(0.1));
    EXPECT_FALSE(listener.preFrame(0.2));
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(scripted->frames.size(), 1u);
    EXPECT_TRUE(listener.is_quorl_signal_available());
}

// The setting holds back autostepOn but not the signal, which is queued as usual, so the step has
// to be started by other means.
TEST_F(QuorlInputListenerTest, WithoutAutosteppingAControlMessageLeavesSteppingOff)
{
    listener.set_autostepping_enabled(false);
    scripted->frames = {controlFrame("objects { key: 'left' value { } }")};
    EXPECT_TRUE(listener.preFrame(0.0));
    EXPECT_EQ(listener.calls, std::vector<std::string>{"autostepOff"});
    EXPECT_EQ(queue->size(), 1u);
}

// The callback has to send the reply itself and gets the time that was given to preFrame, here
// 1.25. The listener adds no reply of its own, so the server holds one and not two.
TEST_F(QuorlInputListenerTest, TheSensorRequestCallbackAnswersWithTheFramesTime)
{
    std::vector<double> times;
    listener.setSensorRequestCallback([&](const kvo::TimeStamp& time) {
        times.push_back(time);
        scripted->sendBytes(bytes("08 03"));
    });
    scripted->frames = {bytes("08 06")};
    EXPECT_TRUE(listener.preFrame(1.25));
    EXPECT_EQ(times, std::vector<double>{1.25});
    ASSERT_EQ(scripted->replies.size(), 1u);
    EXPECT_EQ(replyType(scripted->replies[0]), Protobuf::SensorMessageType);

    // An empty callback leaves the request to the listener, which answers it.
    listener.setSensorRequestCallback(nullptr);
    scripted->frames = {bytes("08 06")};
    EXPECT_NO_THROW(listener.preFrame(1.5));
    // Replies add up in the script, so the answer to this second request is replies[1].
    ASSERT_EQ(scripted->replies.size(), 2u);
    EXPECT_EQ(replyType(scripted->replies[1]), Protobuf::ErrorMessageType);
}

// The message names bot, a robot the first scene does not have, so a signal can come from the new
// scene alone, and its target proves it. The first queue must stay empty, and hasQueue answers for
// the queue in use at that moment.
TEST_F(QuorlInputListenerTest, SceneAndQueueReplacementsTakeEffectAtTheNextMessage)
{
    const auto other = InputSignalQueue::create();
    EXPECT_TRUE(listener.hasQueue(queue));
    listener.updateInputQueue(other);
    listener.updateScene(controlRig().root());
    EXPECT_FALSE(listener.hasQueue(queue));
    EXPECT_TRUE(listener.hasQueue(other));
    EXPECT_EQ(listener.getScene(), controlRig().root());

    scripted->frames = {controlFrame("objects { key: 'bot' value { } }")};
    velmora::log::LogCapture capture(spdlog::level::warn);
    EXPECT_TRUE(listener.preFrame(0.0));
    EXPECT_TRUE(queue->empty());
    ASSERT_EQ(other->size(), 1u);
    EXPECT_EQ(other->getSignals()[0]->target(), controlRig().member("bot.input"));
}

// A null server counts as nothing to receive: preFrame returns false without a callback, not even
// autostepOff. Two calls leave one warning, so a call in each frame does not fill the log.
TEST_F(QuorlInputListenerTest, AListenerWithoutServerReceivesNothingAndSaysSoOnce)
{
    std::shared_ptr<quorl::Server> none;
    test::RecordingListener alone(none, twoArmsModel().root(), queue, 0.01, true);
    velmora::log::LogCapture capture(spdlog::level::warn);
    EXPECT_FALSE(alone.preFrame(0.0));
    EXPECT_FALSE(alone.preFrame(0.1));
    EXPECT_TRUE(alone.calls.empty());
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{"Remote-control input listener without a server - receiving "
                                       "nothing"});
}

// An input listener whose callback of the given name throws.
class ThrowingListener : public QuorlInputListener {
public:
    // A non-const reference to the shared_ptr binds neither to a temporary nor to a pointer to a
    // derived class, so the caller needs a variable of exactly this type.
    ThrowingListener(std::shared_ptr<quorl::Server>& server,
                     std::shared_ptr<InputSignalQueue> queue, std::string failing)
        : QuorlInputListener(server, twoArmsModel().root(), std::move(queue), 0.01, true)
        , m_failing(std::move(failing))
    {
        // Set after m_failing has its value, and captures this, so the object must stay where it
        // was built for as long as the callback is in use.
        setSensorRequestCallback([this](const kvo::TimeStamp&) { fail("sensorRequest"); });
    }

    void autostepOnCallback() override { fail("autostepOn"); }
    void stopApplicationCallback() override { fail("stopApplication"); }
    void resetCallback() override { fail("reset"); }

private:
    // Throws for the one name under test and returns quietly for the others, so a request that
    // passes several callbacks fails at a known one. With reset chosen, the text is "reset
    // failed".
    void fail(const std::string& callback) const
    {
        if (callback == m_failing) {
            throw std::runtime_error(callback + " failed");
        }
    }

    std::string m_failing;
};

// An exception from a callback ends inside preFrame: it is logged, the same text goes out as the
// error reply, and the call still returns true. The autostepOn row matters for the queue: its
// control message is well formed, and still no signal may be left behind once the controller has
// been told of an error.
TEST_F(QuorlInputListenerTest, ACallbackThatThrowsCostsItsRequestAnErrorReplyAndNoMore)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"reset", bytes("08 04")},
        {"stopApplication", bytes("08 05 1A 03 62 61 64")},
        {"autostepOn", controlFrame("objects { key: 'left' value { values: [1, 0, 0] } }")},
        {"sensorRequest", bytes("08 06")},
    };
    for (const auto& [callback, frame] : cases) {
        SCOPED_TRACE(callback);
        ThrowingListener throwing(server, queue, callback);
        scripted->frames = {frame};
        scripted->replies.clear();
        velmora::log::LogCapture capture(spdlog::level::err);
        bool handled = false;
        EXPECT_NO_THROW(handled = throwing.preFrame(0.5));
        EXPECT_TRUE(handled);
        const std::string line = "Remote-control request failed: " + callback + " failed";
        ASSERT_FALSE(capture.texts().empty());
        // Looks at the last line, since a request may log an error of its own before its callback
        // throws.
        EXPECT_EQ(capture.texts().back(), line);
        ASSERT_EQ(scripted->replies.size(), 1u);
        EXPECT_EQ(errorText(scripted->replies[0]), line);
        EXPECT_TRUE(server->mustReceive());
        EXPECT_TRUE(queue->empty());
    }
}

// A bound server whose socket fails once, in its next receive or its next send.
class FailingOnceServer : public quorl::Server {
public:
    bool failReceive = false;
    bool failSend = false;

protected:
    std::optional<quorl::Frame> receiveFrame(bool block) override
    {
        // std::exchange clears the flag before the throw, so the failure happens once and the next
        // call reaches the real socket. The base is not called in the failing round, so that
        // socket is left untouched.
        if (std::exchange(failReceive, false)) {
            throw zmq::error_t(ETERM);
        }
        return quorl::Server::receiveFrame(block);
    }
    bool sendFrame(const std::string& bytes) override
    {
        // Strikes when a request has been received and its reply is due, so the server fails while
        // it still owes an answer.
        if (std::exchange(failSend, false)) {
            throw zmq::error_t(EFSM);
        }
        return quorl::Server::sendFrame(bytes);
    }
};

struct SocketFailure {
    const char* where;
    // True makes the next receive fail, false the next send.
    bool receive;
    std::string log;
};

// The first client loses its request in both rows. What must survive is the endpoint: after one
// error line the server is ready to receive again, and a second client at the same address gets a
// normal handshake reply.
TEST(QuorlInputListenerSocket, AFailureIsLoggedAndTheSocketReopenedForTheNextController)
{
    const std::vector<SocketFailure> failures = {
        {"receive", true, "Remote-control socket failed: Context was terminated - reopening it"},
        {"send", false,
         "Remote-control socket failed: Operation cannot be accomplished in current state - "
         "reopening it"},
    };
    for (const SocketFailure& failure : failures) {
        SCOPED_TRACE(failure.where);
        quorl::test::TemporaryFolder folder;
        const std::string endpoint = folder.ipcEndpoint("link");
        auto failing = std::make_shared<FailingOnceServer>();
        failing->bind(endpoint);
        std::shared_ptr<quorl::Server> server = failing;
        test::RecordingListener listener(server, twoArmsModel().root(), InputSignalQueue::create(),
                                         0.01, true);
        {
            quorl::test::Client lost(endpoint);
            lost.send("");
            failing->failReceive = failure.receive;
            failing->failSend = !failure.receive;
            velmora::log::LogCapture capture(spdlog::level::warn);
            // The request needs time to arrive, so frames are run until the armed flag is used up;
            // the ten-second limit keeps a failure from hanging the test.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while ((failing->failReceive || failing->failSend) &&
                   std::chrono::steady_clock::now() < end) {
                // False also for the frame in which the socket fails, in the send row even though
                // a request had been taken.
                EXPECT_FALSE(listener.preFrame(0.0));
            }
            EXPECT_EQ(capture.texts(spdlog::level::err), std::vector<std::string>{failure.log});
            // In the send row a reply was still owed when the socket failed. Reopening must drop
            // that debt, or the server would take no further request.
            EXPECT_TRUE(server->mustReceive());
        }

        // The first client was closed at the end of its block, so the endpoint now has this one
        // alone.
        quorl::test::Client next(endpoint);
        next.send("");
        EXPECT_TRUE(test::handled(listener, 0.0));
        const auto reply = next.receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(replyType(*reply), Protobuf::HandshakeMessageType);
    }
}

// Reopening cannot work on a stopped server, yet three frames leave just the two error lines of
// one failure. The repeats are logged below error level, which is why the capture starts at debug.
TEST(QuorlInputListenerSocket, AStoppedServerIsLoggedOnceNotInEveryFrame)
{
    std::shared_ptr<quorl::Server> server = std::make_shared<quorl::Server>();
    server->stop();
    test::RecordingListener listener(server, twoArmsModel().root(), InputSignalQueue::create(),
                                     0.01, true);
    velmora::log::LogCapture capture(spdlog::level::debug);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(listener.preFrame(0.0));
    }
    const std::vector<std::string> once = {
        "Remote-control socket failed: Socket operation on non-socket - reopening it",
        "Remote-control socket not reopened: Socket operation on non-socket"};
    EXPECT_EQ(capture.texts(spdlog::level::err), once);
    EXPECT_EQ(capture.texts(spdlog::level::debug).size(), 4u);
}

// The component follows the last dot that has at least one character on each side within its line.
// In "a.." the first dot has a before it and a dot behind it, so the result is "."; in "a." no dot
// qualifies and the name comes back whole.
TEST(QuorlRobotNames, TheLastNameComponentIsTheTextAfterTheLastDot)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Scene.left.hold", "hold"},
        {"left.hold", "hold"},
        {"hold", "hold"},
        {"", ""},
        // A dot needs text on both sides: the last dot that has.
        {"a.", "a."},
        {".a", ".a"},
        {"..", ".."},
        {"a..", "."},
        {"...", "."},
        {"a.b.", "b."},
        // Line by line, the line breaks kept.
        {"a.b\nc.d", "b\nd"},
        {"x\ry.z", "x\rz"},
        {"a.b\n.c", "b\n.c"},
        {"\n.a.b", "\nb"},
        {"a.b.\n", "b.\n"}};
    for (const auto& [name, last] : cases) {
        EXPECT_EQ(last_name_component(name), last) << name;
    }
}

// The name paired with an input is the robot's own, without its path: inner, though the input is
// Scene.cell.inner.input. loose has a system but no robot above it, so it gives a warning and no
// entry.
TEST(QuorlRobotNames, InputsAreFoundDepthFirstAndOutsideRobotsIgnored)
{
    const test::EvaluatedModel model(R"(
Bot is Robotics.Robots.Robot:
    input is Robotics.Signals.RobotInput

Cell is Physics3D.System:
    inner is Bot

Scene is Physics3D.System:
    outer is Bot
    cell is Cell
    loose is Robotics.Signals.RobotInput
)",
                                     "Scene");
    velmora::log::LogCapture capture(spdlog::level::warn);
    std::vector<std::string> names;
    for (const auto& [robot, input] : robot_inputs_by_name(model.root())) {
        names.push_back(robot + " " + input->getName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"outer Scene.outer.input",
                                               "inner Scene.cell.inner.input"}));
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{"Scene.loose is not in a Robot - it will be ignored"});
}

// A control message for the rig's robot into the signal it queues.
struct ControlCase {
    const char* title;
    std::string message;
    // The signal's values and events (described), none when no signal is queued.
    std::optional<std::vector<std::string>> signal;
    // The lines follow the order of the targets they concern: a missing grip event is reported
    // before the ignored p.
    std::vector<std::string> logs;
};

// A robot entry with values is read in values mode, one without them from the separate lists.
// Values mode goes by position and is strict: six values for seven targets queue nothing. List
// mode is lenient: a target whose list has run out is reported and left out, and the signal still
// goes.
TEST(QuorlControlSignals, ValuesModeAndListModeFeedTheTargetsInOrder)
{
    const std::string ignoredPosition =
        "Ignoring Quorl control Scene.bot.p - control type 1 not supported";
    // In the first row 1 goes to a1, 2 to v, 3 falls in the place of grip and is not used, 4 goes
    // to a2, 5 to t, 6 to f, and 7 belongs to p, which is ignored with a line. In the first
    // list-mode row a1 and a2 take the angles 1 and 2, v takes 8 and t takes 4; the third angle is
    // left over without a warning, and f and p get no value.
    const std::vector<ControlCase> cases = {
        {"values mode: one value per target, the event in place of the Boolean's",
         "objects { key: 'bot' value { values: [1, 2, 3, 4, 5, 6, 7] controlEvents { key: 'grip' "
         "value: true } } }",
         std::vector<std::string>{"AngleValue 1", "AngularVelocity1DValue 2", "AngleValue 4",
                                  "Torque1DValue 5", "Force1DValue 6", "event true"},
         {ignoredPosition}},
        {"values mode with a value too few: no signal",
         "objects { key: 'bot' value { values: [1, 2, 3, 4, 5, 6] } }",
         std::nullopt,
         {"ControlMessage contained 6 values, but target Scene.bot.input requires 7 value targets "
          "- will not propagate signal!"}},
        {"values mode without the event: the event is left out, the values go",
         "objects { key: 'bot' value { values: [1, 2, 3, 4, 5, 6, 7] } }",
         std::vector<std::string>{"AngleValue 1", "AngularVelocity1DValue 2", "AngleValue 4",
                                  "Torque1DValue 5", "Force1DValue 6"},
         {"Control event grip of robot bot missing in control message - event left out",
          ignoredPosition}},
        {"list mode: each kind from its own list, in order",
         "objects { key: 'bot' value { angles: [1, 2, 3] angularVelocities: [8] torques: [4] "
         "controlEvents { key: 'grip' value: false } } }",
         std::vector<std::string>{"AngleValue 1", "AngularVelocity1DValue 8", "AngleValue 2",
                                  "Torque1DValue 4", "event false"},
         {}},
        {"list mode with lists too short: what there is goes",
         "objects { key: 'bot' value { angles: [1] } }",
         std::vector<std::string>{"AngleValue 1"},
         {"Not enough angular velocities in control message for robot bot",
          "Not enough angles in control message for robot bot",
          "Not enough torques in control message for robot bot"}},
        {"list mode for an empty robot entry: an empty signal",
         "objects { key: 'bot' value { } }",
         std::vector<std::string>{},
         {"Not enough angles in control message for robot bot",
          "Not enough angular velocities in control message for robot bot",
          "Not enough angles in control message for robot bot",
          "Not enough torques in control message for robot bot"}},
        {"a robot the message does not name",
         "objects { key: 'other' value { values: [1] } }",
         std::nullopt,
         {"Robot name bot not found in control message, skipping this robot"}},
    };
    for (const ControlCase& row : cases) {
        SCOPED_TRACE(row.title);
        const auto queue = InputSignalQueue::create();
        velmora::log::LogCapture capture(spdlog::level::warn);
        sendControlSignals(*test::controlMessage(row.message), controlRig().root(), *queue);
        EXPECT_EQ(capture.texts(), row.logs);
        // No signal means that nothing was queued; a signal without values is a different result
        // and has its own row.
        if (!row.signal) {
            EXPECT_TRUE(queue->empty());
            continue;
        }
        ASSERT_EQ(queue->size(), 1u);
        const auto signal = queue->getSignals()[0];
        EXPECT_EQ(signal->target(), controlRig().member("bot.input"));
        EXPECT_EQ(described(signal), *row.signal);
    }
}

// The two modes mix within one message, since each robot entry is read on its own: left gives
// three values, the third standing in hold's place, while right gives a list of two velocities.
// right has no event in the message, and its signal simply lacks one.
TEST(QuorlControlSignals, EachArmOfTheFixtureGetsItsOwnSignal)
{
    const auto queue = InputSignalQueue::create();
    sendControlSignals(
        *test::controlMessage(
            "objects { key: 'left' value { values: [1, 2, 0] controlEvents { key: 'hold' value: "
            "true } } } objects { key: 'right' value { angularVelocities: [3, 4] } }"),
        twoArmsModel().root(), *queue);
    const auto signals = queue->getSignals();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0]->target(), twoArmsModel().member("left.input"));
    EXPECT_EQ(described(signals[0]),
              (std::vector<std::string>{"AngularVelocity1DValue 1", "AngularVelocity1DValue 2",
                                        "event true"}));
    EXPECT_EQ(signals[1]->target(), twoArmsModel().member("right.input"));
    EXPECT_EQ(described(signals[1]),
              (std::vector<std::string>{"AngularVelocity1DValue 3", "AngularVelocity1DValue 4"}));
}

} // namespace
} // namespace kvovelmora
