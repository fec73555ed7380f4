#pragma once

// The viewer application: it owns a simulation stepped by the physics backend and the root of the
// scene graph the visuals go under, and runs frames for the listeners added to it. Headless, it
// needs no graphics context, and what it would show is the node tree under the root; run() shows
// it in a window.

#include "kvo/Referenced.h"
#include "kvo/TimeStamp.h"
#include "kvo/ref_ptr.h"
#include "kvoOSG/ExampleApplicationListener.h"
#include "kvoOSG/RemoteViewerController.h"
#include "kvoSDK/Simulation.h"

#include <osg/Group>
#include <osg/ref_ptr>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kvoOSG {

class ExampleApplication : public kvo::Referenced {
public:
    using SceneLoader = std::function<void(ExampleApplication& app)>;

    // What the latest setAutoStepping call was given, as it was given.
    struct AutoSteppingCall {
        bool enable;
        bool second;
        bool operator==(const AutoSteppingCall&) const = default;
    };

    // A new simulation (as every reload makes one) and an empty scene root; auto-stepping on.
    // Without a dynamics system the simulations it makes solve nothing and have no physics
    // backend.
    explicit ExampleApplication(bool withDynamicsSystem = true);

    // The simulation of the current scene: kvoBullet::BulletBackend steps it (with a dynamics
    // system), and a SceneUpdater on the root runs in it (priority 50). A reload replaces it.
    kvoSDK::Simulation* getSimulation() const { return m_simulation.get(); }
    // The simulation's time.
    kvo::TimeStamp getTimeStamp() const;
    osg::Group* getSceneRoot() const { return m_root.get(); }

    // Listeners run in the order added; the application holds them from then on. One added
    // during a frame runs from the next frame. A null listener is not added.
    void addListener(std::shared_ptr<ExampleApplicationListener> listener);
    const std::vector<std::shared_ptr<ExampleApplicationListener>>& getListeners() const
    {
        return m_listeners;
    }

    // One frame: every listener's preFrame, one step of the simulation while auto-stepping is
    // on, then every listener's postFrame. An exception out of a listener is logged as an error
    // with the listener's name, and the frame goes on. Nothing once a stop was requested.
    void frame();

    // A key event: first the simulation's GUI listeners (kvoSDK::Simulation::keyboard); a key
    // none of them handled goes to the application's own keys, where a press of '1' to '9' or
    // 'N' reloads the scene (an exception of the scene loader passes to the caller). Answers
    // whether the key was handled.
    bool keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown);

    // Opens a window over the scene root (ViewerWindow, 800 by 600) whose keys go to keyboard,
    // and runs frame() once per drawn frame until the window is closed or a stop is requested.
    // Answers the stop code, 0 when the window was closed. std::runtime_error when no window can
    // be opened (no display); headless, frame() is what drives the application.
    std::int32_t run();

    // Asks the application to stop with the code given: frame() does nothing from then on.
    void requestStop(std::int32_t code = 0);
    bool stopRequested() const { return m_stopRequested; }
    std::int32_t stopCode() const { return m_stopCode; }

    // The remote viewer's controller: null unless one is attached.
    void setController(std::shared_ptr<RemoteViewerController> controller)
    {
        m_controller = std::move(controller);
    }
    RemoteViewerController* getController() const { return m_controller.get(); }
    // Hands the current frame to the attached controller, if any; every call counts.
    void pushFrameToRemoteViewer();
    std::size_t getNumPushedFrames() const { return m_pushedFrames; }

    bool getAutoStepping() const { return m_autoStepping; }
    // `enable` switches the stepping of frames on or off; both values are kept as given.
    void setAutoStepping(bool enable, bool second = false);
    AutoSteppingCall getLastAutoSteppingCall() const { return m_lastAutoSteppingCall; }

    // What a reload runs to fill the new scene: typically it loads a model into the
    // application's simulation and adds its visuals under the root.
    void setSceneLoader(SceneLoader loader) { m_loader = std::move(loader); }
    // Lets go of the current scene (the simulation, with everything in it, and the root's
    // children), makes a new simulation and runs the scene loader, when there is one, on it; an
    // exception of the loader passes to the caller. Safe from within a frame's listeners: the
    // step of that frame runs in the new simulation.
    void reloadScene();
    std::size_t getNumReloads() const { return m_reloads; }

protected:
    ~ExampleApplication() override;

private:
    // A simulation with the physics backend and a scene updater on the root.
    kvoSDK::SimulationRef makeSimulation() const;

    bool m_withDynamicsSystem;
    osg::ref_ptr<osg::Group> m_root;
    kvoSDK::SimulationRef m_simulation;
    std::vector<std::shared_ptr<ExampleApplicationListener>> m_listeners;
    bool m_autoStepping = true;
    AutoSteppingCall m_lastAutoSteppingCall{true, false};
    SceneLoader m_loader;
    std::size_t m_reloads = 0;
    bool m_stopRequested = false;
    std::int32_t m_stopCode = 0;
    std::shared_ptr<RemoteViewerController> m_controller;
    std::size_t m_pushedFrames = 0;
};

using ExampleApplicationRef = kvo::ref_ptr<ExampleApplication>;

} // namespace kvoOSG
