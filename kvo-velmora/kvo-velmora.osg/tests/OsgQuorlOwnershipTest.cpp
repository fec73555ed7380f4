// Adapter and application going in either order while frames run and a controller sends controls
// and sensor requests, and a reload between two requests: every request is answered, and nothing
// is used after it was freed or left behind (the sanitizer build runs these with its leak check).

#include "ViewedLinkFixture.h"

#include "WireSupport.h"
#include "kvo/observer_ptr.h"
#include "kvovelmora/QuorlKeyboardEventListener.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using quorl::test::bytes;
namespace Protobuf = quorl::protobuf;

using OsgQuorlOwnershipTest = test::ViewedLinkTest;
using test::leftControl;

// The keyboard listener of a simulation (the first, when there are more).
QuorlKeyboardEventListener* keyboardOf(const kvoSDK::Simulation& simulation)
{
    for (const auto& listener : simulation.getEventListeners()) {
        if (auto* keys = dynamic_cast<QuorlKeyboardEventListener*>(listener.get())) {
            return keys;
        }
    }
    return nullptr;
}

TEST_F(OsgQuorlOwnershipTest, TheAdapterGoingFirstLeavesTheApplicationsLinkAnswering)
{
    ASSERT_TRUE(exchange(leftControl));
    adapter.reset();

    // The input listener, which the application shares, and the output listener in the
    // simulation still answer a control after its step.
    const auto sensors = exchange(leftControl);
    ASSERT_TRUE(sensors);
    EXPECT_EQ(test::replyType(*sensors), Protobuf::SensorMessageType);
    const auto refused = exchange(bytes("08 06"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(test::errorText(*refused), "Remote-control adapter is gone");

    // The keys still reach the input listener; a reset key only warns, and the application's
    // own reload still runs.
    EXPECT_TRUE(app->keyboard('e', 0, 0.0f, 0.0f, true));
    EXPECT_FALSE(app->getAutoStepping());
    velmora::log::LogCapture log(spdlog::level::warn);
    EXPECT_TRUE(app->keyboard('5', 0, 0.0f, 0.0f, true));
    EXPECT_TRUE(log.contains("No remote-control adapter - the controller gets no reset message"));
    EXPECT_EQ(app->getNumReloads(), 2u);
    const auto after = exchange(bytes("08 06"));
    ASSERT_TRUE(after);
    EXPECT_EQ(test::errorText(*after), "Remote-control adapter is gone");

    // Nothing added an output listener to the reloaded scene: a control is refused at once
    // instead of leaving the controller waiting.
    const auto refusedControl = exchange(leftControl);
    ASSERT_TRUE(refusedControl);
    EXPECT_EQ(test::errorText(*refusedControl), "Remote-control output listener is gone");
}

TEST_F(OsgQuorlOwnershipTest, TheApplicationGoingFirstLeavesTheAdapterToTheNextApplication)
{
    ASSERT_TRUE(exchange(leftControl));
    const kvo::observer_ptr<kvoSDK::Simulation> before = app->getSimulation();
    const kvo::observer_ptr<QuorlKeyboardEventListener> keys = keyboardOf(*app->getSimulation());
    ASSERT_TRUE(keys.valid());
    app = nullptr;
    EXPECT_FALSE(before.valid());
    EXPECT_FALSE(keys.valid());

    // A request sent while no application runs waits for the next one, which the adapter links.
    controller.send(bytes("08 06"));
    app = new kvoOSG::ExampleApplication();
    app->setSceneLoader(arms.loader());
    app->reloadScene();
    EXPECT_EQ(app->getListeners().size(), 1u);
    const auto sensors = awaitReply();
    ASSERT_TRUE(sensors);
    EXPECT_EQ(test::replyType(*sensors), Protobuf::SensorMessageType);
    const auto stepped = exchange(leftControl);
    ASSERT_TRUE(stepped);
    EXPECT_EQ(test::replyType(*stepped), Protobuf::SensorMessageType);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(app->keyboard('e', 0, 0.0f, 0.0f, true));
    EXPECT_FALSE(app->getAutoStepping());
}

TEST_F(OsgQuorlOwnershipTest, AReloadBetweenTwoRequestsLinksTheNewScene)
{
    ASSERT_TRUE(exchange(leftControl));
    const kvo::observer_ptr<QuorlKeyboardEventListener> keys = keyboardOf(*app->getSimulation());
    app->reloadScene();
    EXPECT_FALSE(keys.valid());

    // The new scene answers: its arm has not moved, and a control steps it once.
    const auto sensors = exchange(bytes("08 06"));
    ASSERT_TRUE(sensors);
    Protobuf::SensorMessage current;
    ASSERT_TRUE(current.ParseFromString(*sensors));
    EXPECT_EQ(current.objects().at("left").anglesensors(0), 0.0);
    const auto stepped = exchange(leftControl);
    ASSERT_TRUE(stepped);
    Protobuf::SensorMessage after;
    ASSERT_TRUE(after.ParseFromString(*stepped));
    EXPECT_NEAR(after.simvars().simulatedtime(), step(), 1e-12);
    EXPECT_GT(after.objects().at("left").anglesensors(0), 0.0);

    // Destroying the adapter and then the application leaves nothing behind.
    adapter.reset();
    app = nullptr;
}

} // namespace
} // namespace kvovelmora
