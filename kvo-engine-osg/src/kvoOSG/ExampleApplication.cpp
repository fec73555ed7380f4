/*
 * Drives frames, key events and scene reloads around one replaceable simulation. The root group
 * stays the same while the simulation is exchanged, so every new simulation gets an updater of its
 * own on that root. A callback run by frame() or keyboard() may replace m_simulation, and both
 * therefore work on a local reference. Exceptions are caught here only around preFrame and
 * postFrame.
 */
#include "kvoOSG/ExampleApplication.h"

#include "kvoBullet/BulletBackend.h"
#include "kvoOSG/SceneUpdater.h"
#include "velmora/Log.h"

#include <exception>

namespace kvoOSG {
namespace {

// Runs one callback of a listener; what it throws is logged and goes no further.
template <typename Callback>
void runListener(ExampleApplicationListener& listener, const char* callback, Callback&& run)
{
    try {
        run();
    } catch (const std::exception& error) {
        VELMORA_LOG_ERROR("Listener {} failed in {}: {}", listener.getName(), callback,
                          error.what());
    } catch (...) {
        VELMORA_LOG_ERROR("Listener {} failed in {} with an unknown exception", listener.getName(),
                          callback);
    }
}

} // namespace

ExampleApplication::ExampleApplication(bool withDynamicsSystem)
    : m_withDynamicsSystem(withDynamicsSystem)
    , m_root(new osg::Group())
{
    m_root->setName("root");
    // Made in the body because makeSimulation reads the flag and hands the root to the updater:
    // both must be set by then.
    m_simulation = makeSimulation();
}

ExampleApplication::~ExampleApplication() = default;

kvoSDK::SimulationRef ExampleApplication::makeSimulation() const
{
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation(m_withDynamicsSystem);
    if (m_withDynamicsSystem) {
        simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    }
    simulation->add(new SceneUpdater(m_root.get()), 50);
    return simulation;
}

kvo::TimeStamp ExampleApplication::getTimeStamp() const
{
    return m_simulation->getTimeStamp();
}

void ExampleApplication::addListener(std::shared_ptr<ExampleApplicationListener> listener)
{
    if (listener) {
        m_listeners.push_back(std::move(listener));
    }
}

void ExampleApplication::frame()
{
    if (m_stopRequested) {
        return;
    }
    // The listeners of this frame are those added before it began.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) {
        runListener(*listener, "preFrame", [&] { listener->preFrame(this); });
    }
    // Read after the preFrame calls, so a listener that switches auto-stepping there decides this
    // very frame. A stop requested there still lets this frame finish.
    if (m_autoStepping) {
        // Held for the step: a listener of the step may reload the scene.
        const kvoSDK::SimulationRef stepping = m_simulation;
        stepping->stepForward();
    }
    for (const auto& listener : listeners) {
        runListener(*listener, "postFrame", [&] { listener->postFrame(this); });
    }
}

void ExampleApplication::setAutoStepping(bool enable, bool second)
{
    m_autoStepping = enable;
    m_lastAutoSteppingCall = {enable, second};
}

void ExampleApplication::reloadScene()
{
    m_root->removeChildren(0, m_root->getNumChildren());
    m_simulation = makeSimulation();
    ++m_reloads;
    // The loader comes last, so that it finds an empty root and the new simulation. If it throws,
    // the old scene is already gone and the reload counted.
    if (m_loader) {
        m_loader(*this);
    }
}

bool ExampleApplication::keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown)
{
    {
        // Held for the dispatch: a listener may reload the scene.
        const kvoSDK::SimulationRef dispatching = m_simulation;
        if (dispatching->keyboard(key, modkeyMask, x, y, keyDown)) {
            return true;
        }
    }
    // The simulation's listeners come first, so a scene can claim '5' for itself. Unclaimed, each
    // of these keys runs the same loader, which is not told the key; '0' and 'n' do nothing.
    if (keyDown && ((key >= '1' && key <= '9') || key == 'N')) {
        reloadScene();
        return true;
    }
    return false;
}

void ExampleApplication::requestStop(std::int32_t code)
{
    // The latest call wins: a stop with 2 followed by one with the default leaves the code 0.
    m_stopRequested = true;
    m_stopCode = code;
}

void ExampleApplication::pushFrameToRemoteViewer()
{
    ++m_pushedFrames;
    if (m_controller) {
        m_controller->pushFrame(*this);
    }
}

} // namespace kvoOSG
