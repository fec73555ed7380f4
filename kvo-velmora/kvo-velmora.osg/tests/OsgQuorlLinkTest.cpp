// The remote-control link paced by the viewer application's frame loop: a request client on
// loopback plays the controller, the two-arm fixture is the application's scene (reloaded by its
// scene loader, which calls the adapter's add_listeners), and the test runs the application's
// frames with auto-stepping on. One step per frame that brought a control, none in others; both
// reset roads; the controller's error stopping the application; a reset whose reload fails.

#include "ViewedLinkFixture.h"

#include "WireSupport.h"
#include "kvovelmora/QuorlKeyboardEventListener.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kvovelmora {
namespace {

using quorl::test::bytes;
namespace Protobuf = quorl::protobuf;

using OsgQuorlLinkTest = test::ViewedLinkTest;
using test::leftControl;

TEST_F(OsgQuorlLinkTest, TheControllerPacesTheFramesOneStepPerControl)
{
    const auto handshake = exchange("");
    ASSERT_TRUE(handshake);
    Protobuf::HandshakeMessage hello;
    ASSERT_TRUE(hello.ParseFromString(*handshake));
    EXPECT_EQ(hello.simsettings().timestep(), step());
    EXPECT_EQ(steps(), 0);

    constexpr int controls = 4;
    for (int control = 0; control < controls; ++control) {
        SCOPED_TRACE("control " + std::to_string(control));
        const double angleBefore = arms.mate("left", "joint1").getAngle();
        const auto reply = exchange(leftControl);
        ASSERT_TRUE(reply);
        // Exactly one frame stepped, once: the one that received the control.
        EXPECT_EQ(steps(), 1);
        EXPECT_EQ(std::count(frameSteps.begin(), frameSteps.end(), 1), 1);
        Protobuf::SensorMessage sensors;
        ASSERT_TRUE(sensors.ParseFromString(*reply));
        EXPECT_EQ(sensors.messagetype(), Protobuf::SensorMessageType);
        EXPECT_NEAR(sensors.simvars().simulatedtime(), app->getTimeStamp(), 1e-12);
        EXPECT_NEAR(app->getTimeStamp(), (control + 1) * step(), 1e-12);
        const auto& left = sensors.objects().at("left");
        ASSERT_EQ(left.anglesensors_size(), 2);
        EXPECT_EQ(left.anglesensors(0), arms.mate("left", "joint1").getAngle());
        EXPECT_GT(left.anglesensors(0), angleBefore);
        EXPECT_NEAR(sensors.objects().at("right").anglesensors(0), 0.0, 1e-6);
    }

    // In the frame that brought a control, 'r' finds a fresh signal; a frame without a request
    // takes it away.
    const std::string noSignal = "Stepping even though there was no quorl input signal available";
    velmora::log::LogCapture log(spdlog::level::warn);
    controller.send(leftControl);
    frameSteps.clear();
    for (int frame = 0; frame < 10000 && steps() == 0; ++frame) {
        runFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(steps(), 1);
    EXPECT_FALSE(app->keyboard('r', 0, 0.0f, 0.0f, true));
    EXPECT_FALSE(log.contains(noSignal));
    ASSERT_TRUE(awaitReply());

    // A sensor request is answered with the state as it is, without a step.
    const double angle = arms.mate("left", "joint1").getAngle();
    const auto current = exchange(bytes("08 06"));
    ASSERT_TRUE(current);
    Protobuf::SensorMessage sensors;
    ASSERT_TRUE(sensors.ParseFromString(*current));
    EXPECT_EQ(sensors.objects().at("left").anglesensors(0), angle);
    EXPECT_EQ(steps(), 0);

    frameSteps.clear();
    for (int frame = 0; frame < 5; ++frame) {
        runFrame();
    }
    EXPECT_EQ(steps(), 0);
    EXPECT_NEAR(app->getTimeStamp(), (controls + 1) * step(), 1e-12);
    EXPECT_FALSE(app->keyboard('r', 0, 0.0f, 0.0f, true));
    EXPECT_TRUE(log.contains(noSignal));
}

TEST_F(OsgQuorlLinkTest, AResetFromTheControllerReloadsAndPushesAFrameToTheRemoteViewer)
{
    const auto viewer = std::make_shared<test::CountingViewer>();
    app->setController(viewer);
    ASSERT_TRUE(exchange(leftControl));
    const kvo::observer_ptr<kvoSDK::Simulation> before = app->getSimulation();

    const auto reset = exchange(bytes("08 04"));
    ASSERT_TRUE(reset);
    EXPECT_EQ(test::replyType(*reset), Protobuf::ResetMessageType);
    EXPECT_EQ(arms.loads(), 2);
    EXPECT_EQ(viewer->pushes, 1);
    EXPECT_FALSE(before.valid());
    EXPECT_EQ(app->getTimeStamp(), 0.0);
    // The input listener stays registered once; the new scene has its keyboard listener.
    EXPECT_EQ(app->getListeners().size(), 1u);
    int keyboards = 0;
    for (const auto& listener : app->getSimulation()->getEventListeners()) {
        keyboards += dynamic_cast<QuorlKeyboardEventListener*>(listener.get()) != nullptr;
    }
    EXPECT_EQ(keyboards, 1);

    // The reloaded scene is linked: a control steps it and moves its left arm.
    const auto reply = exchange(leftControl);
    ASSERT_TRUE(reply);
    Protobuf::SensorMessage sensors;
    ASSERT_TRUE(sensors.ParseFromString(*reply));
    EXPECT_NEAR(sensors.simvars().simulatedtime(), step(), 1e-12);
    EXPECT_GT(arms.mate("left", "joint1").getAngle(), 0.0);
    EXPECT_EQ(sensors.objects().at("left").anglesensors(0), arms.mate("left", "joint1").getAngle());
}

struct ResetKeyCase {
    int key;
    // What the controller asks next.
    std::string request;
};

TEST_F(OsgQuorlLinkTest, AResetKeyReloadsThroughTheApplicationAndTheNextRequestGetsAReset)
{
    const std::vector<ResetKeyCase> cases = {{'5', leftControl}, {'N', bytes("08 06")}};
    for (const ResetKeyCase& row : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(row.key)));
        ASSERT_TRUE(exchange(leftControl));
        const int loads = arms.loads();
        EXPECT_FALSE(app->keyboard(row.key, 0, 0.0f, 0.0f, false));
        EXPECT_EQ(arms.loads(), loads);

        // The keyboard listener leaves the key to the application, whose reload runs the loader.
        EXPECT_TRUE(app->keyboard(row.key, 0, 0.0f, 0.0f, true));
        EXPECT_EQ(arms.loads(), loads + 1);
        EXPECT_FALSE(adapter->willSendResetMessage());

        const auto reset = exchange(row.request);
        ASSERT_TRUE(reset);
        EXPECT_EQ(test::replyType(*reset), Protobuf::ResetMessageType);
        // Only once.
        const auto sensors = exchange(row.request);
        ASSERT_TRUE(sensors);
        EXPECT_EQ(test::replyType(*sensors), Protobuf::SensorMessageType);
    }
}

TEST_F(OsgQuorlLinkTest, TheControllersErrorStopsTheApplication)
{
    const auto reply = exchange(bytes("08 05 1A 03 62 61 64"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(test::replyType(*reply), Protobuf::ErrorMessageType);
    EXPECT_TRUE(app->stopRequested());
    EXPECT_EQ(app->stopCode(), 0);
    // No frame runs any more: a request stays unanswered.
    controller.send(leftControl);
    for (int frame = 0; frame < 20; ++frame) {
        app->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(controller.poll());
    EXPECT_EQ(app->getTimeStamp(), 0.0);
}

TEST_F(OsgQuorlLinkTest, AResetWhoseReloadFailsIsStillAnswered)
{
    arms.failNextLoad();
    velmora::log::LogCapture log(spdlog::level::err);
    const auto reset = exchange(bytes("08 04"));
    ASSERT_TRUE(reset);
    EXPECT_EQ(test::replyType(*reset), Protobuf::ResetMessageType);
    EXPECT_TRUE(log.contains("Reloading the scene failed: The arms do not load this time"));
    // The controller can reset again, and this time the scene loads.
    const auto again = exchange(bytes("08 04"));
    ASSERT_TRUE(again);
    EXPECT_EQ(test::replyType(*again), Protobuf::ResetMessageType);
    EXPECT_EQ(arms.loads(), 2);
}

} // namespace
} // namespace kvovelmora
