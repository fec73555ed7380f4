// The viewer's keys on the remote-control link: every row of the key table, with case and
// release; 'e' twice; and the adapter or the application gone before the key.

#include "kvovelmora/QuorlKeyboardEventListener.h"
#include "kvovelmora/OsgQuorlAdapter.h"
#include "kvovelmora/OsgQuorlInputListener.h"

#include "kvo/AutoInit.h"
#include "kvoOSG/ExampleApplication.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using AutoSteppingCall = kvoOSG::ExampleApplication::AutoSteppingCall;
using velmora::log::LogCapture;

// A keyboard listener on a serverless input listener (autostepping enabled), a live application
// and a live adapter.
class KeyboardTest : public ::testing::Test {
protected:
    // Each key arrives with the same non-zero second, third and fourth arguments, so the result
    // can differ only by key, direction and the state of the fixture's objects.
    bool press(int key, bool keyDown = true)
    {
        return listener->keyboard(key, 0x3u, 10.0f, 20.0f, keyDown);
    }

    // Declared first, so it is built before the engine objects below and destroyed after them, as
    // members go in reverse order.
    kvo::AutoInit init;
    std::shared_ptr<quorl::Server> noServer;
    std::shared_ptr<OsgQuorlInputListener> input =
        std::make_shared<OsgQuorlInputListener>(noServer, nullptr, nullptr, 0.01, true);
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    std::unique_ptr<OsgQuorlAdapter> adapter = std::make_unique<OsgQuorlAdapter>();
    // Declared last because its initializer reads the three members above. It gets the application
    // and the adapter as plain pointers, and the tests drop either one and keep pressing keys.
    QuorlKeyboardEventListenerRef listener =
        new QuorlKeyboardEventListener(input, app.get(), adapter.get());
};

struct KeyRow {
    int key;
    bool keyDown;
    bool handled;
    // Separate from `handled`: a reset key asks the adapter for the message and still returns
    // false, which leaves the key to other handlers.
    bool resetRequested;
    // The application's latest setAutoStepping call, when the key made one.
    std::optional<AutoSteppingCall> autostepping;
    // The log lines from debug level up.
    std::vector<std::string> log;
};

TEST_F(KeyboardTest, EveryKeyOfTheTableWithCaseAndRelease)
{
    const std::string warning = "Stepping even though there was no quorl input signal available";
    // The rows that expect nothing sit at the edges: '0' and ':' are the characters just before
    // '1' and just after '9', and '5' + 256 has the low byte of '5', so cutting the key down to a
    // char would take it for a reset.
    const std::vector<KeyRow> rows = {
        {'1', true, false, true, std::nullopt, {"Reloading scene"}},
        {'5', true, false, true, std::nullopt, {"Reloading scene"}},
        {'9', true, false, true, std::nullopt, {"Reloading scene"}},
        {'N', true, false, true, std::nullopt, {"Reloading scene"}},
        {'e', true, true, false, AutoSteppingCall{false, true}, {"Toggled autostepping to false"}},
        {'r', true, false, false, std::nullopt, {warning}},
        {'1', false, false, false, std::nullopt, {}},
        {'e', false, false, false, std::nullopt, {}},
        {'r', false, false, false, std::nullopt, {}},
        {'n', true, false, false, std::nullopt, {}},
        {'E', true, false, false, std::nullopt, {}},
        {'R', true, false, false, std::nullopt, {}},
        {'0', true, false, false, std::nullopt, {}},
        {':', true, false, false, std::nullopt, {}},
        {'5' + 256, true, false, false, std::nullopt, {}},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.key) + (row.keyDown ? " down" : " up"));
        // A reset request stays visible on the adapter, so each row needs a new one. The listener
        // is then rebuilt too, because the old one was given the adapter just destroyed.
        adapter = std::make_unique<OsgQuorlAdapter>();
        listener = new QuorlKeyboardEventListener(input, app.get(), adapter.get());
        input->set_autostepping_enabled(true);
        // Leaves {true, false} as the latest recorded call, which is what the check below expects
        // from a key that makes none. The log capture starts afterwards, so that it holds only
        // what the key logs.
        app->setAutoStepping(true);
        LogCapture log(spdlog::level::debug);

        EXPECT_EQ(press(row.key, row.keyDown), row.handled);
        EXPECT_EQ(adapter->willSendResetMessage(), row.resetRequested);
        EXPECT_EQ(app->getLastAutoSteppingCall(),
                  row.autostepping.value_or(AutoSteppingCall{true, false}));
        // The input starts each row with autostepping on, and the one key that calls the
        // application also turns it off here: both sides must change together.
        EXPECT_EQ(input->is_autostepping_enabled(), !row.autostepping.has_value());
        EXPECT_EQ(log.texts(), row.log);
    }
}

TEST_F(KeyboardTest, PressingETwiceTogglesBackAndLogsEachValue)
{
    LogCapture log(spdlog::level::debug);
    EXPECT_TRUE(press('e'));
    EXPECT_FALSE(app->getAutoStepping());
    EXPECT_TRUE(press('e'));
    EXPECT_TRUE(input->is_autostepping_enabled());
    // The second value is true only for calls made by the key; the plain setAutoStepping(true) of
    // the table test records false there.
    EXPECT_EQ(app->getLastAutoSteppingCall(), (AutoSteppingCall{true, true}));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Toggled autostepping to false",
                                                     "Toggled autostepping to true"}));
    EXPECT_EQ(listener->getName().str(), "SimulationListener");
    EXPECT_EQ(QuorlKeyboardEventListener::RECOMMENDED_PRIO, 99);
}

TEST_F(KeyboardTest, WithTheApplicationOrTheAdapterGoneKeysActOnWhatIsLeft)
{
    // With the application gone, 'e' still counts as handled, since the input listener has its own
    // autostepping flag to toggle.
    app = nullptr;
    EXPECT_TRUE(press('e'));
    EXPECT_FALSE(input->is_autostepping_enabled());

    adapter.reset();
    // Captured from warn up, so that lines of a lower level play no part in the comparison.
    LogCapture log(spdlog::level::warn);
    EXPECT_FALSE(press('5'));
    EXPECT_EQ(log.texts(), std::vector<std::string>{
                               "No remote-control adapter - the controller gets no reset message"});

    // Made without either.
    const QuorlKeyboardEventListenerRef bare =
        new QuorlKeyboardEventListener(input, nullptr, nullptr);
    // 'N' returns false here as it does with an adapter present, so the return value does not tell
    // whether a reset was requested.
    EXPECT_FALSE(bare->keyboard('N', 0, 0.0f, 0.0f, true));
    EXPECT_TRUE(bare->keyboard('e', 0, 0.0f, 0.0f, true));
    // The input listener is the one required argument: without it the constructor throws, while a
    // null application or adapter is accepted.
    EXPECT_THROW(
        QuorlKeyboardEventListenerRef(new QuorlKeyboardEventListener(nullptr, nullptr, nullptr)),
        std::invalid_argument);
}

} // namespace
} // namespace kvovelmora
