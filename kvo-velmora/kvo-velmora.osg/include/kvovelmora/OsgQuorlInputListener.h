#pragma once

// The remote-control input listener as a listener of the viewer application: the application
// calls it before every frame, and its callbacks act on that application. Auto-stepping goes off
// in every frame in which the link was free to receive and back on after a control message (while
// the listener's autostepping is enabled), so the remote controller paces the simulation: one
// step per frame that brought a control. A controller's error message stops the application; its
// reset reloads the scene and, with a remote viewer attached, pushes a frame to it.
//
// The application is watched, not held: before the first preFrame, and once the application is
// gone, the callbacks do nothing.

#include "kvovelmora/QuorlInputListener.h"

#include "kvo/observer_ptr.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvoOSG/ExampleApplicationListener.h"

#include <memory>

namespace kvovelmora {

class OsgQuorlInputListener : public kvoOSG::ExampleApplicationListener, public QuorlInputListener {
public:
    // As QuorlInputListener's; the listener knows no application yet.
    OsgQuorlInputListener(std::shared_ptr<quorl::Server>& server,
                          const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                          std::shared_ptr<InputSignalQueue> input_queue, double time_step,
                          bool autostepping_enabled);
    ~OsgQuorlInputListener() override;

    // Remembers the application, then handles at most one request at the application's time.
    // std::invalid_argument for a null application, before anything changes.
    void preFrame(kvoOSG::ExampleApplication* app) override;
    using QuorlInputListener::preFrame;

    // setAutoStepping(false, true) on the application.
    void autostepOffCallback() override;
    // setAutoStepping(true, false) on the application.
    void autostepOnCallback() override;
    // requestStop(0) on the application.
    void stopApplicationCallback() override;
    // reloadScene on the application, then pushFrameToRemoteViewer when a remote viewer is
    // attached. A reload that fails is logged as an error (nothing is pushed), so that the
    // controller still gets its reset reply.
    void resetCallback() override;

    // The application of the latest preFrame; null before it and once that application is gone.
    kvoOSG::ExampleApplication* getApplication() const { return m_app.get(); }

private:
    kvo::observer_ptr<kvoOSG::ExampleApplication> m_app;
};

} // namespace kvovelmora
