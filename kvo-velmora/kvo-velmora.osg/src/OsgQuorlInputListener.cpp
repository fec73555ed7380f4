/*
 * Runs the remote-control input listener inside the viewer's frame loop and carries its commands
 * out on the application. Each preFrame remembers the application and passes its time stamp to the
 * base class; the callbacks then act on the remembered application and do nothing while there is
 * none.
 */
#include "kvovelmora/OsgQuorlInputListener.h"

#include "velmora/Log.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace kvovelmora {

OsgQuorlInputListener::OsgQuorlInputListener(
    std::shared_ptr<quorl::Server>& server,
    const std::shared_ptr<velmora::Core::Object>& velmora_scene,
    std::shared_ptr<InputSignalQueue> input_queue, double time_step, bool autostepping_enabled)
    : kvoOSG::ExampleApplicationListener("OsgQuorlInputListener")
    , QuorlInputListener(server, velmora_scene, std::move(input_queue), time_step,
                         autostepping_enabled)
{}

OsgQuorlInputListener::~OsgQuorlInputListener() = default;

void OsgQuorlInputListener::preFrame(kvoOSG::ExampleApplication* app)
{
    if (!app) {
        throw std::invalid_argument("OsgQuorlInputListener::preFrame needs an application");
    }
    // Stored before the base class runs, so a callback raised during that call already finds this
    // application.
    m_app = app;
    QuorlInputListener::preFrame(app->getTimeStamp());
}

void OsgQuorlInputListener::autostepOffCallback()
{
    if (kvoOSG::ExampleApplication* app = m_app.get()) {
        app->setAutoStepping(false, true);
    }
}

void OsgQuorlInputListener::autostepOnCallback()
{
    if (kvoOSG::ExampleApplication* app = m_app.get()) {
        app->setAutoStepping(true, false);
    }
}

void OsgQuorlInputListener::stopApplicationCallback()
{
    if (kvoOSG::ExampleApplication* app = m_app.get()) {
        app->requestStop(0);
    }
}

void OsgQuorlInputListener::resetCallback()
{
    kvoOSG::ExampleApplication* app = m_app.get();
    if (!app) {
        return;
    }
    // A failed reload is logged and goes no further, so it cannot unwind through the code that
    // called this callback; the push below is skipped.
    try {
        app->reloadScene();
    } catch (const std::exception& error) {
        VELMORA_LOG_ERROR("Reloading the scene failed: {}", error.what());
        return;
    } catch (...) {
        VELMORA_LOG_ERROR("Reloading the scene failed with an unknown exception");
        return;
    }
    // Reached only after a successful reload, so the frame pushed comes from the reloaded scene.
    if (app->getController()) {
        app->pushFrameToRemoteViewer();
    }
}

} // namespace kvovelmora
