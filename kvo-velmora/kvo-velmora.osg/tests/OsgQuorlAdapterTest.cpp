// The viewer-bound adapter and its input listener without a controller: what add_listeners reads
// from the application and registers with it, a null application refused, and the callbacks'
// calls on the application, before and after the first frame.

#include "kvovelmora/OsgQuorlAdapter.h"
#include "kvovelmora/OsgQuorlInputListener.h"
#include "kvovelmora/QuorlKeyboardEventListener.h"

#include "LoopbackSupport.h"
#include "kvo/AutoInit.h"
#include "kvoOSG/ExampleApplication.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using AutoSteppingCall = kvoOSG::ExampleApplication::AutoSteppingCall;

// Notes the time step and auto-stepping flag of every input listener it makes.
class NotingAdapter : public OsgQuorlAdapter {
public:
    // Records the arguments first, then hands over to the base class, so the listener that
    // add_listeners goes on to register is the real one. The record has one entry per call of this
    // factory, which lets a test tell a listener that was reused from one that was made again.
    std::shared_ptr<QuorlInputListener>
    createQuorlInputListener(const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                             std::shared_ptr<InputSignalQueue> input_queue, double time_step,
                             bool auto_stepping) override
    {
        made.push_back({time_step, auto_stepping});
        return OsgQuorlAdapter::createQuorlInputListener(velmora_scene, std::move(input_queue),
                                                         time_step, auto_stepping);
    }

    // The defaulted comparison lets a whole vector of records be compared at once, which checks
    // the number of listeners made as well as their values. The time step is compared exactly,
    // without a tolerance.
    struct Made {
        double timeStep;
        bool autostepping;
        bool operator==(const Made&) const = default;
    };
    std::vector<Made> made;
};

// The listeners of a simulation of one kind.
template <typename Listener>
std::vector<Listener*> listenersOf(const kvoSDK::Simulation& simulation)
{
    std::vector<Listener*> found;
    // dynamic_cast gives null for a listener of another kind, which is skipped; classes derived
    // from Listener count too. The pointers found do not own anything, so they must not be used
    // after the simulation lets go of its listeners.
    for (const auto& listener : simulation.getEventListeners()) {
        if (auto* kind = dynamic_cast<Listener*>(listener.get())) {
            found.push_back(kind);
        }
    }
    return found;
}

// One application set-up and what the input listener must be made with. zeroTimeStep marks the row
// where a step of 0.0 is expected in place of the simulation's own.
struct FirstCallCase {
    const char* title;
    bool withDynamicsSystem;
    bool autostepping;
    bool expectedAutostepping;
    bool zeroTimeStep;
};

TEST(OsgQuorlAdapterTest, TheFirstCallReadsTheApplicationAndRegistersTheInputListenerOnce)
{
    // Declared before the applications and adapters so that it is destroyed after them.
    kvo::AutoInit init;
    const std::vector<FirstCallCase> cases = {
        {"stepping with dynamics", true, true, true, false},
        {"not auto-stepping", true, false, false, false},
        {"no dynamics system", false, true, true, true},
    };
    for (const FirstCallCase& row : cases) {
        SCOPED_TRACE(row.title);
        // Each row gets its own folder, so its endpoint cannot collide with that of the row
        // before.
        quorl::test::TemporaryFolder folder;
        kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication(row.withDynamicsSystem);
        app->setAutoStepping(row.autostepping);
        NotingAdapter adapter;
        kvoSDK::Simulation* simulation = app->getSimulation();
        adapter.add_listeners(app.get(), simulation, folder.ipcEndpoint("link"), nullptr, nullptr,
                              nullptr, nullptr);
        // Without a dynamics system the application still has a simulation, but the adapter is
        // expected to pass 0.0 and not that simulation's time step.
        const double step = row.zeroTimeStep ? 0.0 : simulation->getTimeStep();
        EXPECT_EQ(adapter.made,
                  (std::vector<NotingAdapter::Made>{{step, row.expectedAutostepping}}));

        // A second call, with the application switched, makes and registers nothing new but a
        // keyboard and an output listener.
        app->setAutoStepping(!row.autostepping);
        adapter.add_listeners(app.get(), simulation, "not bound again", nullptr, nullptr, nullptr,
                              nullptr);
        EXPECT_EQ(adapter.made.size(), 1u);
        ASSERT_EQ(app->getListeners().size(), 1u);
        const auto* input = dynamic_cast<OsgQuorlInputListener*>(app->getListeners()[0].get());
        ASSERT_NE(input, nullptr);
        // The application's flag was switched before the second call, so a listener that followed
        // it would now report the opposite. In the first row the application says false while the
        // listener must still say true.
        EXPECT_EQ(input->is_autostepping_enabled(), row.expectedAutostepping);

        // Both calls were given the same simulation, so it now holds one keyboard and one output
        // listener from each of them.
        const auto keys = listenersOf<QuorlKeyboardEventListener>(*simulation);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(listenersOf<QuorlOutputListener>(*simulation).size(), 2u);
        for (const auto* key : keys) {
            EXPECT_EQ(key->getName().str(), "SimulationListener");
            EXPECT_EQ(key->getActivationMask(), kvoSDK::GuiEventListener::KEYBOARD);
        }
    }
}

TEST(OsgQuorlAdapterTest, WithoutAnApplicationNothingIsBoundOrRegistered)
{
    kvo::AutoInit init;
    quorl::test::TemporaryFolder folder;
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    NotingAdapter adapter;
    const std::string endpoint = folder.ipcEndpoint("link");
    EXPECT_THROW(adapter.add_listeners(nullptr, app->getSimulation(), endpoint, nullptr, nullptr,
                                       nullptr, nullptr),
                 std::invalid_argument);
    EXPECT_TRUE(adapter.made.empty());
    // One, not zero: the simulation of a new application is taken to have a listener already, and
    // the refused call must not add to it.
    EXPECT_EQ(app->getSimulation()->getEventListeners().size(), 1u);
    // The endpoint is still free for the call that comes with an application.
    adapter.add_listeners(app.get(), app->getSimulation(), endpoint, nullptr, nullptr, nullptr,
                          nullptr);
    EXPECT_EQ(adapter.made.size(), 1u);

    std::shared_ptr<quorl::Server> noServer;
    OsgQuorlInputListener listener(noServer, nullptr, nullptr, 0.01, true);
    // The cast gives the null pointer the application's type, so that overload resolution has a
    // typed argument to choose preFrame by.
    EXPECT_THROW(listener.preFrame(static_cast<kvoOSG::ExampleApplication*>(nullptr)),
                 std::invalid_argument);
    EXPECT_EQ(listener.getApplication(), nullptr);
}

// Notes the frames pushed to it.
class PushCounter : public kvoOSG::RemoteViewerController {
public:
    void pushFrame(kvoOSG::ExampleApplication&) override { ++pushes; }
    int pushes = 0;
};

// What the application shows after a callback.
struct AppState {
    // The arguments of the latest auto-stepping call, not just the resulting flag: the off
    // callback must leave {false, true}, where the starting state is {true, false}.
    AutoSteppingCall autostepping;
    bool stopped;
    std::size_t reloads;
    std::size_t pushes;
    bool operator==(const AppState&) const = default;
};

// The callback runs three times per row: before a frame, after one, and once the application is
// gone. `after` is the state expected after the second run.
struct CallbackCase {
    const char* title;
    std::function<void(OsgQuorlInputListener&)> callback;
    bool withController;
    AppState after;
};

TEST(OsgQuorlAdapterTest, CallbacksActOnTheApplicationOfTheLatestFrameOnly)
{
    kvo::AutoInit init;
    // Where the application starts: auto-stepping on by the default call, no stop, no reload.
    const AppState untouched{{true, false}, false, 0, 0};
    const std::vector<CallbackCase> cases = {
        {"auto-stepping off",
         [](auto& l) { l.autostepOffCallback(); },
         false,
         {{false, true}, false, 0, 0}},
        {"auto-stepping on",
         [](auto& l) { l.autostepOnCallback(); },
         false,
         {{true, false}, false, 0, 0}},
        {"stop", [](auto& l) { l.stopApplicationCallback(); }, false, {{true, false}, true, 0, 0}},
        {"reset without a remote viewer",
         [](auto& l) { l.resetCallback(); },
         false,
         {{true, false}, false, 1, 0}},
        {"reset with a remote viewer",
         [](auto& l) { l.resetCallback(); },
         true,
         {{true, false}, false, 1, 1}},
    };
    const auto stateOf = [](const kvoOSG::ExampleApplication& app) {
        return AppState{app.getLastAutoSteppingCall(), app.stopRequested(), app.getNumReloads(),
                        app.getNumPushedFrames()};
    };
    for (const CallbackCase& row : cases) {
        SCOPED_TRACE(row.title);
        kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
        const auto controller = std::make_shared<PushCounter>();
        if (row.withController) {
            app->setController(controller);
        }
        std::shared_ptr<quorl::Server> noServer;
        OsgQuorlInputListener listener(noServer, nullptr, nullptr, 0.01, true);
        // No frame has run yet, so the listener knows no application and the callback has nothing
        // to act on.
        row.callback(listener);
        EXPECT_EQ(stateOf(*app), untouched);

        // A frame without a server receives nothing, and leaves the application as it was.
        listener.preFrame(app.get());
        EXPECT_EQ(listener.getApplication(), app.get());
        EXPECT_EQ(stateOf(*app), untouched);
        // The same callback now takes effect, because preFrame told the listener its application.
        // For a reset with a remote viewer, reloads and pushes both go from 0 to 1; without one,
        // only reloads does.
        row.callback(listener);
        EXPECT_EQ(stateOf(*app), row.after);
        // The controller's own count must agree with the application's. In rows that never attach
        // it, both stay 0.
        EXPECT_EQ(controller->pushes, static_cast<int>(row.after.pushes));

        // Once the application is gone, the callback does nothing.
        app = nullptr;
        // Dropping the test's reference is enough to destroy the application, so the listener must
        // watch it without owning it.
        EXPECT_EQ(listener.getApplication(), nullptr);
        row.callback(listener);
    }
}

TEST(OsgQuorlAdapterTest, AResetWhoseReloadFailsIsLoggedAndPushesNothing)
{
    kvo::AutoInit init;
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    app->setController(std::make_shared<PushCounter>());
    // The loader is only stored here; it throws when a reload runs it.
    app->setSceneLoader([](kvoOSG::ExampleApplication&) { throw std::runtime_error("bad file"); });
    std::shared_ptr<quorl::Server> noServer;
    OsgQuorlInputListener listener(noServer, nullptr, nullptr, 0.01, true);
    // Without this frame the reset would find no application, and the reload would never be tried.
    listener.preFrame(app.get());
    velmora::log::LogCapture log(spdlog::level::err);
    EXPECT_NO_THROW(listener.resetCallback());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Reloading the scene failed: bad file"});
    // A controller is attached, so a successful reload would have pushed one frame; zero shows
    // that the failure ended the reset before the push.
    EXPECT_EQ(app->getNumPushedFrames(), 0u);
}

} // namespace
} // namespace kvovelmora
