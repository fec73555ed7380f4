// The remote-control link in lock-step with the stepped two-arm fixture: a request client on
// loopback plays the controller and the test plays the viewer (each frame the input listener's
// preFrame, then one step while it lets the simulation step). The handshake, controls in both
// modes, sensor requests and resets; a controller that goes away in the middle of a step; requests
// of several frames among empty and valid ones; a long run of malformed frames among valid
// controls, each answered exactly once; and controls answered under a storm of signals.

#include "QuorlSupport.h"
#include "SignalSupport.h"

#include "LoopbackSupport.h"
#include "SignalStorm.h"
#include "kvo/Constraint1DOF.h"
#include "kvovelmora/QuorlAdapter.h"
#include "kvovelmora/testing/SignalFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kvovelmora {
namespace {

using quorl::test::bytes;
using quorl::test::Client;
namespace Protobuf = quorl::protobuf;

// The two-arm fixture stepped by the physics backend, linked on an endpoint of its own.
class QuorlLinkTest : public test::ApiTest {
protected:
    QuorlLinkTest()
    {
        arms.simulation->add(outputSignals.get(), OutputSignalListener::RECOMMENDED_PRIO);
        adapter.add_listeners(arms.simulation.get(), endpoint, arms.result.scene(), arms.queue,
                              outputs, outputSignals.get(), arms.simulation->getTimeStep(), true);
    }

    // Sends the request, runs frames until it was handled, and answers the reply.
    std::optional<std::string> exchange(Client& client, const std::string& frame)
    {
        return exchange(client, std::vector<std::string>{frame});
    }
    std::optional<std::string> exchange(Client& client, const std::vector<std::string>& frames)
    {
        client.send(frames);
        if (!test::handled(*adapter.made, 0.0, arms.simulation.get())) {
            ADD_FAILURE() << "the request was not handled";
            return std::nullopt;
        }
        return client.receive();
    }

    double time() const { return arms.simulation->getTimeStamp(); }
    double step() const { return arms.simulation->getTimeStep(); }

    test::LoadedFixture arms{testing::twoArmsFixture, bundlePath(), true};
    quorl::test::TemporaryFolder folder;
    std::string endpoint = folder.ipcEndpoint("arms");
    std::shared_ptr<OutputSignalQueue> outputs = OutputSignalQueue::create();
    // The fixture's own output-signal listener, noting when it runs.
    kvo::ref_ptr<test::CountingListener> outputSignals =
        new test::CountingListener(arms.result.assembly(), arms.result.scene(), outputs);
    test::ViewedAdapter adapter;
    Client controller{endpoint};
};

TEST_F(QuorlLinkTest, TheHandshakeDescribesBothArmsAndTheTimeStep)
{
    const auto reply = exchange(controller, "");
    ASSERT_TRUE(reply);
    Protobuf::HandshakeMessage handshake;
    ASSERT_TRUE(handshake.ParseFromString(*reply));
    EXPECT_EQ(handshake.messagetype(), Protobuf::HandshakeMessageType);
    EXPECT_EQ(handshake.version(), Protobuf::CURRENT_VERSION);
    EXPECT_EQ(handshake.controltype(), Protobuf::AngularVelocity1D);
    EXPECT_EQ(handshake.simsettings().timestep(), step());
    ASSERT_EQ(handshake.objects().size(), 2u);
    for (const std::string arm : {"left", "right"}) {
        const auto& object = handshake.objects().at(arm);
        EXPECT_EQ(object.controlsinorder_size(), 2) << arm;
        EXPECT_EQ(object.controlevents().at("hold"), Protobuf::Activated) << arm;
        EXPECT_EQ(object.jointsensors_size(), 2) << arm;
        EXPECT_EQ(object.objectsensors_size(), 1) << arm;
    }
    // Answered in the frame it came in, without a step.
    EXPECT_EQ(time(), 0.0);
}

struct SteppedControl {
    const char* title;
    std::string control;
};

TEST_F(QuorlLinkTest, AControlForOneArmStepsOnceAndMovesThatArmAlone)
{
    const std::vector<SteppedControl> cases = {
        {"values mode", "objects { key: 'left' value { values: [1, 0, 0] controlEvents { key: "
                        "'hold' value: true } } }"},
        {"list mode", "objects { key: 'left' value { angularVelocities: [1, 0] controlEvents { "
                      "key: 'hold' value: true } } }"},
    };
    for (const SteppedControl& row : cases) {
        SCOPED_TRACE(row.title);
        const double before = time();
        const double leftBefore = arms.mate("left", "joint1").getAngle();
        const auto reply = exchange(controller, test::controlFrame(row.control));
        ASSERT_TRUE(reply);
        Protobuf::SensorMessage sensors;
        ASSERT_TRUE(sensors.ParseFromString(*reply));
        EXPECT_EQ(sensors.messagetype(), Protobuf::SensorMessageType);
        EXPECT_NEAR(sensors.simvars().simulatedtime(), before + step(), 1e-12);
        EXPECT_NEAR(time(), before + step(), 1e-12);
        EXPECT_NEAR(arms.mate("left", "joint1").getAngle() - leftBefore, step() * 1.0,
                    0.05 * step());
        EXPECT_NEAR(arms.mate("right", "joint1").getAngle(), 0.0, 1e-6);
        // The reply reads the arms' joints as the engine has them after the step.
        const auto& left = sensors.objects().at("left");
        const auto& right = sensors.objects().at("right");
        ASSERT_EQ(left.anglesensors_size(), 2);
        ASSERT_EQ(right.anglesensors_size(), 2);
        EXPECT_EQ(left.anglesensors(0), arms.mate("left", "joint1").getAngle());
        EXPECT_GT(left.anglesensors(0), leftBefore);
        EXPECT_EQ(right.anglesensors(0), arms.mate("right", "joint1").getAngle());
    }
}

TEST_F(QuorlLinkTest, SensorRequestsAndResetsAreAnsweredWithoutAStep)
{
    const auto sensors = exchange(controller, bytes("08 06"));
    ASSERT_TRUE(sensors);
    EXPECT_EQ(test::replyType(*sensors), Protobuf::SensorMessageType);
    EXPECT_EQ(outputSignals->times, std::vector<double>{0.0});

    const auto reset = exchange(controller, bytes("08 04"));
    ASSERT_TRUE(reset);
    EXPECT_EQ(test::replyType(*reset), Protobuf::ResetMessageType);
    EXPECT_EQ(time(), 0.0);
}

TEST_F(QuorlLinkTest, APendingReplyHoldsTheNextRequestUntilTheStep)
{
    adapter.made->set_autostepping_enabled(false);
    controller.send(test::controlFrame("objects { key: 'left' value { values: [1, 0, 0] } }"));
    ASSERT_TRUE(test::handled(*adapter.made, 0.0, arms.simulation.get()));
    EXPECT_EQ(time(), 0.0);
    EXPECT_FALSE(adapter.made->preFrame(time()));
    arms.simulation->stepForward();
    const auto reply = controller.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(test::replyType(*reply), Protobuf::SensorMessageType);
}

TEST_F(QuorlLinkTest, AControllerGoneInTheMiddleOfAStepLeavesTheLinkServingTheNext)
{
    {
        Client vanishing(endpoint);
        adapter.made->set_autostepping_enabled(false);
        vanishing.send(test::controlFrame("objects { key: 'left' value { values: [1, 0, 0] } }"));
        ASSERT_TRUE(test::handled(*adapter.made, 0.0));
    }
    // The reply goes to a peer that is gone; ZeroMQ drops it.
    EXPECT_NO_THROW(arms.simulation->stepForward());
    adapter.made->set_autostepping_enabled(true);

    Client next(endpoint);
    const auto reply = exchange(next, "");
    ASSERT_TRUE(reply);
    EXPECT_EQ(test::replyType(*reply), Protobuf::HandshakeMessageType);
    const auto sensors =
        exchange(next, test::controlFrame("objects { key: 'left' value { values: [1, 0, 0] } }"));
    ASSERT_TRUE(sensors);
    EXPECT_EQ(test::replyType(*sensors), Protobuf::SensorMessageType);
}

// A request of the frames, with the reply it is to get and whether it steps the simulation.
struct RequestInARow {
    std::vector<std::string> frames;
    Protobuf::MessageType reply;
    bool steps;
};

TEST_F(QuorlLinkTest, RequestsOfSeveralFramesAmongEmptyAndValidOnesGetOneReplyEach)
{
    const std::string control =
        test::controlFrame("objects { key: 'left' value { values: [1, 0, 0] } }");
    const std::vector<RequestInARow> requests = {
        {{"", "x"}, Protobuf::ErrorMessageType, false},
        {{""}, Protobuf::HandshakeMessageType, false},
        {{control}, Protobuf::SensorMessageType, true},
        {{control, control}, Protobuf::ErrorMessageType, false},
        {{bytes("08 06")}, Protobuf::SensorMessageType, false},
        {{"", "", ""}, Protobuf::ErrorMessageType, false},
        {{control, ""}, Protobuf::ErrorMessageType, false},
        {{control}, Protobuf::SensorMessageType, true},
    };
    for (std::size_t index = 0; index < requests.size(); ++index) {
        const RequestInARow& request = requests[index];
        SCOPED_TRACE(index);
        const double before = time();
        const auto reply = exchange(controller, request.frames);
        ASSERT_TRUE(reply);
        EXPECT_EQ(test::replyType(*reply), request.reply);
        EXPECT_NEAR(time(), before + (request.steps ? step() : 0.0), 1e-9);
        if (request.frames.size() > 1) {
            EXPECT_EQ(test::errorText(*reply), "A request of " +
                                                   std::to_string(request.frames.size()) +
                                                   " frames - a request is one frame");
        }
    }
    // Nothing of a request is left to be read as another.
    EXPECT_FALSE(adapter.made->preFrame(time()));
}

// One kind of frame of the load test, with the reply it is to get.
struct LoadFrame {
    std::string frame;
    Protobuf::MessageType reply;
    // Whether it steps the simulation once.
    bool steps;
};

TEST_F(QuorlLinkTest, MalformedFramesAmongValidControlsAreEachAnsweredOnce)
{
    const std::vector<LoadFrame> kinds = {
        {test::controlFrame("objects { key: 'left' value { values: [1, -1, 0] controlEvents { "
                            "key: 'hold' value: true } } }"),
         Protobuf::SensorMessageType, true},
        {bytes("08 02 12 09 0A 04 6C 65 66 74 12 00"), Protobuf::ErrorMessageType, false},
        {bytes("08 07"), Protobuf::ErrorMessageType, false},
        {bytes("08 09 10 01"), Protobuf::ErrorMessageType, false},
        {bytes("08 01"), Protobuf::ErrorMessageType, false},
        {bytes("08 03"), Protobuf::ErrorMessageType, false},
        {bytes("08 02 12 05 0A 01 FF 12 00"), Protobuf::ErrorMessageType, false},
        {bytes("08 05 1A 03 62 61 64"), Protobuf::ErrorMessageType, false},
        {test::controlFrame("objects { key: 'right' value { values: [0.5, 0.5, 0] } }"),
         Protobuf::SensorMessageType, true},
        {bytes("08 06"), Protobuf::SensorMessageType, false},
        {bytes("08 02 12"), Protobuf::ErrorMessageType, false},
        {"", Protobuf::HandshakeMessageType, false},
    };
    const spdlog::level::level_enum level = velmora::log::logger().level();
    velmora::log::logger().set_level(spdlog::level::off);
    int answered = 0;
    for (int request = 0; request < 1000; ++request) {
        const LoadFrame& kind = kinds[static_cast<std::size_t>(request) % kinds.size()];
        const double before = time();
        const auto reply = exchange(controller, kind.frame);
        if (!reply) {
            ADD_FAILURE() << "no reply to request " << request;
            break;
        }
        ++answered;
        EXPECT_EQ(test::replyType(*reply), kind.reply) << request;
        EXPECT_NEAR(time(), before + (kind.steps ? step() : 0.0), 1e-9) << request;
        if (kind.reply == Protobuf::SensorMessageType && kind.steps) {
            Protobuf::SensorMessage sensors;
            ASSERT_TRUE(sensors.ParseFromString(*reply));
            EXPECT_NEAR(sensors.simvars().simulatedtime(), before + step(), 1e-9) << request;
        }
    }
    velmora::log::logger().set_level(level);
    EXPECT_EQ(answered, 1000);
    EXPECT_FALSE(adapter.made->preFrame(time()));
}

// A host whose signal handlers interrupt system calls (Python's, with a timer of 1 ms) serves
// the link as any other: no request is dropped, and nothing leaves a frame.
TEST_F(QuorlLinkTest, UnderASignalStormEveryControlIsAnsweredAfterItsStep)
{
    constexpr int requests = 500;
    const std::string control =
        test::controlFrame("objects { key: 'left' value { values: [1, 0, 0] } }");
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    quorl::test::SignalStorm storm;
    std::thread peer([&] {
        Client client(endpoint);
        for (int request = 0; request < requests; ++request) {
            client.send(control);
            const auto reply = client.receive();
            if (!reply || test::replyType(*reply) != Protobuf::SensorMessageType) {
                break;
            }
            ++answered;
        }
        done = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    try {
        while (!done && std::chrono::steady_clock::now() < end) {
            adapter.made->frame(*arms.simulation);
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << "a frame failed after " << answered << " replies: " << error.what();
    }
    peer.join();
    EXPECT_EQ(answered, requests);
    EXPECT_NEAR(time(), requests * step(), 1e-9);
    EXPECT_GT(quorl::test::SignalStorm::count(), 0);
}

} // namespace
} // namespace kvovelmora
