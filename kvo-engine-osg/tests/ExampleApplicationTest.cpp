// The headless viewer application: frames run the listeners around one step, auto-stepping,
// listeners that fail or are added during a frame, reloads that replace the scene, keys, the stop
// request and the remote viewer's controller.

#include "NodeTree.h"

#include "kvoCollide/Sphere.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvoOSG/Visual.h"
#include "kvoSDK/GuiEventListener.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kvoOSG {
namespace {

// Writes what it is called with into a shared record, and runs an action before the frame.
class RecordingListener : public ExampleApplicationListener {
public:
    RecordingListener(std::string name, std::vector<std::string>& record)
        : ExampleApplicationListener(name)
        , m_record(record)
    {}

    void preFrame(ExampleApplication* app) override
    {
        m_record.push_back(getName() + " pre at " + std::to_string(app->getTimeStamp()));
        if (onPreFrame) {
            onPreFrame(*app);
        }
    }
    void postFrame(ExampleApplication* app) override
    {
        m_record.push_back(getName() + " post at " + std::to_string(app->getTimeStamp()));
    }

    std::function<void(ExampleApplication&)> onPreFrame;

private:
    std::vector<std::string>& m_record;
};

// A dynamic ball with its visual, in the application's simulation.
kvo::RigidBody* addBall(ExampleApplication& app)
{
    kvo::RigidBodyRef ball = new kvo::RigidBody("ball");
    ball->getMassProperties()->setMass(1.0, false);
    ball->add(new kvoCollide::Geometry(kvoCollide::ShapeRef(new kvoCollide::Sphere(0.1)).get()),
              false);
    kvoSDK::AssemblyRef scene = new kvoSDK::Assembly();
    scene->add(ball.get());
    app.getSimulation()->add(scene.get());
    createVisual(ball.get(), app.getSceneRoot());
    return ball.get();
}

TEST(ExampleApplicationTest, FrameRunsListenersInOrderAroundOneStep)
{
    ExampleApplicationRef app = new ExampleApplication();
    std::vector<std::string> record;
    const auto first = std::make_shared<RecordingListener>("first", record);
    const auto second = std::make_shared<RecordingListener>("second", record);
    app->addListener(first);
    app->addListener(second);
    app->addListener(nullptr);
    EXPECT_EQ(app->getListeners().size(), 2u);
    const double step = app->getSimulation()->getTimeStep();

    app->frame();
    EXPECT_EQ(record, (std::vector<std::string>{"first pre at 0.000000", "second pre at 0.000000",
                                                "first post at " + std::to_string(step),
                                                "second post at " + std::to_string(step)}));
    record.clear();
    app->setAutoStepping(false, true);
    EXPECT_FALSE(app->getAutoStepping());
    EXPECT_EQ(app->getLastAutoSteppingCall(), (ExampleApplication::AutoSteppingCall{false, true}));
    app->frame();
    EXPECT_EQ(app->getTimeStamp(), step);
    EXPECT_EQ(record.size(), 4u);
    app->setAutoStepping(true);
    EXPECT_EQ(app->getLastAutoSteppingCall(), (ExampleApplication::AutoSteppingCall{true, false}));
    app->frame();
    EXPECT_EQ(app->getTimeStamp(), 2 * step);
}

TEST(ExampleApplicationTest, ListenerAddedDuringAFrameRunsFromTheNext)
{
    ExampleApplicationRef app = new ExampleApplication();
    std::vector<std::string> record;
    const auto adding = std::make_shared<RecordingListener>("adding", record);
    const auto late = std::make_shared<RecordingListener>("late", record);
    adding->onPreFrame = [&](ExampleApplication& application) {
        if (application.getListeners().size() == 1) {
            application.addListener(late);
        }
    };
    app->addListener(adding);
    app->setAutoStepping(false);
    app->frame();
    EXPECT_EQ(record,
              (std::vector<std::string>{"adding pre at 0.000000", "adding post at 0.000000"}));
    record.clear();
    app->frame();
    EXPECT_EQ(record,
              (std::vector<std::string>{"adding pre at 0.000000", "late pre at 0.000000",
                                        "adding post at 0.000000", "late post at 0.000000"}));
}

TEST(ExampleApplicationTest, FailingListenerIsLoggedByNameAndTheFrameGoesOn)
{
    ExampleApplicationRef app = new ExampleApplication();
    std::vector<std::string> record;
    const auto failing = std::make_shared<RecordingListener>("failing", record);
    failing->onPreFrame = [](ExampleApplication&) { throw std::runtime_error("no file"); };
    const auto strange = std::make_shared<RecordingListener>("strange", record);
    strange->onPreFrame = [](ExampleApplication&) { throw 42; };
    app->addListener(failing);
    app->addListener(strange);
    velmora::log::LogCapture log(spdlog::level::err);
    app->frame();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Listener failing failed in preFrame: no file",
                               "Listener strange failed in preFrame with an unknown exception"}));
    EXPECT_GT(app->getTimeStamp(), 0.0);
    EXPECT_EQ(record.size(), 4u);
}

TEST(ExampleApplicationTest, SteppingMovesTheVisualsOfTheScene)
{
    ExampleApplicationRef app = new ExampleApplication();
    kvo::RigidBody* ball = addBall(*app);
    osg::MatrixTransform* visual = test::childNamed(*app->getSceneRoot(), "ball");
    ASSERT_NE(visual, nullptr);
    for (int i = 0; i < 30; ++i) {
        app->frame();
    }
    // Falling freely for half a second.
    const double z = ball->getFrame()->getTranslate().z;
    EXPECT_LT(z, -1.0);
    EXPECT_DOUBLE_EQ(visual->getMatrix().getTrans().z(), z);
}

TEST(ExampleApplicationTest, ReloadReplacesTheSceneAndRunsTheLoader)
{
    ExampleApplicationRef app = new ExampleApplication();
    app->reloadScene();
    EXPECT_EQ(app->getNumReloads(), 1u);

    int loads = 0;
    app->setSceneLoader([&loads](ExampleApplication& application) {
        ++loads;
        addBall(application);
    });
    const kvo::observer_ptr<kvoSDK::Simulation> before = app->getSimulation();
    kvo::RigidBody* oldBall = addBall(*app);
    const kvo::observer_ptr<kvo::RigidBody> oldBallWatch = oldBall;
    app->frame();
    app->reloadScene();
    EXPECT_EQ(app->getNumReloads(), 2u);
    EXPECT_EQ(loads, 1);
    // The old simulation and what it held are gone; the root holds the new scene's visual only.
    EXPECT_FALSE(before.valid());
    EXPECT_FALSE(oldBallWatch.valid());
    EXPECT_EQ(test::childNames(*app->getSceneRoot()), std::vector<std::string>{"ball"});
    EXPECT_EQ(app->getTimeStamp(), 0.0);
    EXPECT_EQ(app->getSimulation()->getAssemblies().size(), 1u);

    // A reload asked for by a listener during a frame: that frame steps the new scene.
    std::vector<std::string> record;
    const auto reloading = std::make_shared<RecordingListener>("reloading", record);
    reloading->onPreFrame = [](ExampleApplication& application) { application.reloadScene(); };
    app->addListener(reloading);
    app->frame();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(app->getTimeStamp(), app->getSimulation()->getTimeStep());
}

// Notes the keys it gets and handles those it is given; at 'x' it reloads the application's
// scene first.
class AppKeys : public kvoSDK::GuiEventListener {
public:
    AppKeys(ExampleApplication& app, std::string handles, std::string& record)
        : m_app(app)
        , m_handles(std::move(handles))
        , m_record(record)
    {}
    bool keyboard(int key, unsigned int, float, float, bool) override
    {
        m_record.push_back(static_cast<char>(key));
        if (key == 'x') {
            m_app.reloadScene();
        }
        return m_handles.find(static_cast<char>(key)) != std::string::npos;
    }

private:
    ExampleApplication& m_app;
    std::string m_handles;
    std::string& m_record;
};

struct AppKeyCase {
    int key;
    bool keyDown;
    bool handled;
    std::size_t reloads;
};

TEST(ExampleApplicationTest, KeysGoToTheSimulationFirstAndReloadKeysToTheApplication)
{
    ExampleApplicationRef app = new ExampleApplication();
    std::string record;
    // Each scene has its own key listener besides its scene updater.
    app->setSceneLoader([&record](ExampleApplication& application) {
        application.getSimulation()->add(new AppKeys(application, "5x", record), 99);
    });
    app->reloadScene();

    const std::vector<AppKeyCase> cases = {
        {'1', true, true, 1},  {'9', true, true, 1},   {'N', true, true, 1},
        {'5', true, true, 0},  {'1', false, false, 0}, {'n', true, false, 0},
        {'0', true, false, 0}, {':', true, false, 0},  {'x', true, true, 1},
    };
    for (const AppKeyCase& row : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(row.key)) + (row.keyDown ? " down" : " up"));
        const std::size_t before = app->getNumReloads();
        record.clear();
        EXPECT_EQ(app->keyboard(row.key, 0, 0.0f, 0.0f, row.keyDown), row.handled);
        EXPECT_EQ(record, std::string(1, static_cast<char>(row.key)));
        EXPECT_EQ(app->getNumReloads() - before, row.reloads);
        EXPECT_EQ(app->getSimulation()->getEventListeners().size(), 2u);
    }
}

// Notes the applications it is handed frames of.
class RecordingController : public RemoteViewerController {
public:
    void pushFrame(ExampleApplication& app) override { frames.push_back(&app); }
    std::vector<ExampleApplication*> frames;
};

TEST(ExampleApplicationTest, AStopEndsTheFramesAndPushesReachAnAttachedController)
{
    ExampleApplicationRef app = new ExampleApplication();
    std::vector<std::string> record;
    app->addListener(std::make_shared<RecordingListener>("listener", record));
    EXPECT_FALSE(app->stopRequested());
    app->frame();
    app->requestStop(7);
    EXPECT_TRUE(app->stopRequested());
    EXPECT_EQ(app->stopCode(), 7);
    app->frame();
    EXPECT_EQ(record.size(), 2u);
    EXPECT_EQ(app->getTimeStamp(), app->getSimulation()->getTimeStep());

    EXPECT_EQ(app->getController(), nullptr);
    app->pushFrameToRemoteViewer();
    const auto controller = std::make_shared<RecordingController>();
    app->setController(controller);
    EXPECT_EQ(app->getController(), controller.get());
    app->pushFrameToRemoteViewer();
    EXPECT_EQ(app->getNumPushedFrames(), 2u);
    EXPECT_EQ(controller->frames, std::vector<ExampleApplication*>{app.get()});
}

} // namespace
} // namespace kvoOSG
