/*
 * Connects the remote-control adapter to a viewer application. add_listeners reads the time step
 * and stepping mode from the application, lets the base class do the general setup, then registers
 * the input listener with the viewer and a keyboard listener with the simulation.
 */
#include "kvovelmora/OsgQuorlAdapter.h"

#include "kvovelmora/QuorlKeyboardEventListener.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kvovelmora {

// The deleter does nothing, so this handle never frees the adapter; weak pointers taken from it
// can tell when the adapter is gone.
OsgQuorlAdapter::OsgQuorlAdapter()
    : m_handle(this, [](OsgQuorlAdapter*) {})
{}

OsgQuorlAdapter::~OsgQuorlAdapter() = default;

std::shared_ptr<QuorlInputListener> OsgQuorlAdapter::createQuorlInputListener(
    const std::shared_ptr<velmora::Core::Object>& velmora_scene,
    std::shared_ptr<InputSignalQueue> input_queue, double time_step, bool auto_stepping)
{
    return std::make_shared<OsgQuorlInputListener>(server(), velmora_scene, std::move(input_queue),
                                                   time_step, auto_stepping);
}

void OsgQuorlAdapter::add_listeners(kvoOSG::ExampleApplication* app, kvoSDK::Simulation* simulation,
                                    const std::string& quorl_server_addr,
                                    const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                                    std::shared_ptr<InputSignalQueue> input_queue,
                                    std::shared_ptr<OutputSignalQueue> output_queue,
                                    OutputSignalListener* output_signal_listener)
{
    if (!app) {
        throw std::invalid_argument("OsgQuorlAdapter::add_listeners needs an application");
    }
    const bool autostepping = app->getAutoStepping();
    const kvoSDK::Simulation* own = app->getSimulation();
    // Read from the application's own simulation, not from the simulation argument; without one,
    // or without a dynamics system, the step passed on is 0.0.
    const double timeStep = own && own->hasDynamicsSystem() ? own->getTimeStep() : 0.0;

    QuorlAdapter::add_listeners(simulation, quorl_server_addr, velmora_scene,
                                std::move(input_queue), std::move(output_queue),
                                output_signal_listener, timeStep, autostepping);

    // Registered once with each application: another kind of input listener, made by an
    // override, is no viewer listener.
    if (auto listener =
            std::dynamic_pointer_cast<kvoOSG::ExampleApplicationListener>(inputListener())) {
        const auto& registered = app->getListeners();
        // A repeated call with the same application finds the listener in its list and does not
        // add it again.
        if (std::find(registered.begin(), registered.end(), listener) == registered.end()) {
            app->addListener(std::move(listener));
        }
    }
    // The keyboard listener throws on a null input listener, so inputListener() must be set by
    // this point.
    if (simulation) {
        simulation->add(new QuorlKeyboardEventListener(inputListener(), app, this),
                        QuorlKeyboardEventListener::RECOMMENDED_PRIO);
    }
}

} // namespace kvovelmora
