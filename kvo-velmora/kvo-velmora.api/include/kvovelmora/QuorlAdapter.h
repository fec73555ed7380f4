#pragma once

// Wires the remote-control link into a simulation. The first `add_listeners` binds the message
// server to the caller's endpoint and makes the input listener; every call makes an output
// listener, adds it to the simulation given, and points the input listener at the scene and
// queues given, so that a scene reloaded afterwards keeps its link. A sensor request between
// steps runs the output-signal listener's `post` (the output queue refilled from the engine as it
// is now) and then the output listener's `last` (the reply).
//
// The adapter holds no listener it does not own: the output listener (which its simulation
// holds) and the output-signal listener (which the caller holds) are observed, and the input
// listener's sensor-request callback reaches the adapter through a weak handle. So a callback
// run after the adapter is gone answers "Remote-control adapter is gone"; with the output-signal
// listener gone it answers without refreshing the output queue (with an error line); with the
// output listener gone it answers with an error message, and so is a control refused.

#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/QuorlInputListener.h"
#include "kvovelmora/QuorlOutputListener.h"
#include "kvovelmora/SignalQueues.h"

#include "kvo/observer_ptr.h"
#include "kvoSDK/Simulation.h"
#include "quorl/Server.h"
#include "velmora/Object.h"

#include <memory>
#include <string>

namespace kvovelmora {

class QuorlAdapter {
public:
    QuorlAdapter();
    QuorlAdapter(const QuorlAdapter&) = delete;
    QuorlAdapter& operator=(const QuorlAdapter&) = delete;

    // The next add_listeners hands a reset to its output listener, which sends it as the answer
    // to the next request after a step.
    virtual void sendResetMessage();
    virtual bool willSendResetMessage();
    // A new input listener on the adapter's server (none before the first add_listeners).
    virtual std::shared_ptr<QuorlInputListener>
    createQuorlInputListener(const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                             std::shared_ptr<InputSignalQueue> input_queue, double time_step,
                             bool auto_stepping);
    // Releases the input listener, then the server; output listeners in simulations keep theirs.
    virtual ~QuorlAdapter();

    // The first call binds the server to `quorl_server_addr` (passed to ZeroMQ unchanged) and
    // logs "Quorl is listening on <endpoint>" once, with the endpoint as ZeroMQ bound it (a warning
    // when it is neither ipc:// nor a loopback address); a failed bind throws (zmq::error_t, or
    // std::invalid_argument for a TCP port that is no number from 1 to 65535 nor "*") and leaves
    // no server, so that the next call binds again. Later calls ignore the address, the time step and the auto-stepping flag.
    // Each call adds a new output listener to the simulation at its recommended priority and
    // retires the one of the call before, so that only the newest answers.
    void add_listeners(kvoSDK::Simulation* simulation, const std::string& quorl_server_addr,
                       const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                       std::shared_ptr<InputSignalQueue> input_queue,
                       std::shared_ptr<OutputSignalQueue> output_queue,
                       OutputSignalListener* output_signal_listener, double time_step,
                       bool autostepping);

protected:
    // The server the listeners share; empty before the first add_listeners.
    std::shared_ptr<quorl::Server>& server() { return m_server; }
    // The input listener the first add_listeners made; empty before.
    const std::shared_ptr<QuorlInputListener>& inputListener() const { return m_inputListener; }

private:
    // What the sensor-request callback reaches.
    struct Link {
        kvo::observer_ptr<QuorlOutputListener> outputListener;
        kvo::observer_ptr<OutputSignalListener> outputSignalListener;
    };

    void bind(const std::string& address);

    std::shared_ptr<quorl::Server> m_server;
    std::shared_ptr<QuorlInputListener> m_inputListener;
    bool m_resetRequested = false;
    std::shared_ptr<Link> m_link;
};

// Whether an endpoint is reachable from this host only: ipc:// and inproc://, and tcp:// on a
// loopback address (127.x.x.x, localhost, [::1]).
bool isLocalEndpoint(const std::string& endpoint);

} // namespace kvovelmora
