#pragma once

// The remote-control link tied to the viewer application's frame loop. Its input listener is an
// OsgQuorlInputListener, which the application runs before every frame; add_listeners takes the
// time step and the auto-stepping setting from the application and gives the simulation a
// keyboard listener on the link.
//
// Ownership: the application and the adapter share the input listener, and the keyboard
// listeners reach the adapter through its weak handle, so adapter and application may go in
// either order.

#include "kvovelmora/OsgQuorlInputListener.h"
#include "kvovelmora/QuorlAdapter.h"

#include "kvoOSG/ExampleApplication.h"

#include <memory>
#include <string>

namespace kvovelmora {

class OsgQuorlAdapter : public QuorlAdapter {
public:
    OsgQuorlAdapter();
    ~OsgQuorlAdapter() override;

    // A new OsgQuorlInputListener on the adapter's server.
    std::shared_ptr<QuorlInputListener>
    createQuorlInputListener(const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                             std::shared_ptr<InputSignalQueue> input_queue, double time_step,
                             bool auto_stepping) override;

    // QuorlAdapter::add_listeners with the application's auto-stepping setting and the time step
    // of the application's own simulation (0 when it has no dynamics system); both count on the
    // first call only. The input listener is registered with the application unless it holds it
    // already (so once for one application, and again with a new application after the first is
    // gone).
    // Every call adds a new QuorlKeyboardEventListener to `simulation` at its recommended
    // priority; none is removed. std::invalid_argument for a null application, before anything
    // changes; a failed bind throws before the application or the simulation gets a listener.
    void add_listeners(kvoOSG::ExampleApplication* app, kvoSDK::Simulation* simulation,
                       const std::string& quorl_server_addr,
                       const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                       std::shared_ptr<InputSignalQueue> input_queue,
                       std::shared_ptr<OutputSignalQueue> output_queue,
                       OutputSignalListener* output_signal_listener);

    // Expires when the adapter is destroyed.
    std::weak_ptr<OsgQuorlAdapter> weakHandle() const { return m_handle; }

private:
    // Owns nothing: it only makes the weak handles expire with the adapter.
    std::shared_ptr<OsgQuorlAdapter> m_handle;
};

} // namespace kvovelmora
