/*
 * Connects a simulation to remote clients through one server. The first add_listeners call binds
 * the server and creates the input listener; later calls keep both and put a new output listener
 * in place of the previous one. A sensor request arriving at the input listener runs a callback
 * that has the output signals posted and then the output listener answer. The callback reaches the
 * current listeners through a shared link that each add_listeners call updates.
 */
#include "kvovelmora/QuorlAdapter.h"

#include "QuorlReplies.h"

#include "velmora/Log.h"

#include <string_view>
#include <utility>

namespace kvovelmora {

QuorlAdapter::QuorlAdapter()
    : m_link(std::make_shared<Link>())
{}

QuorlAdapter::~QuorlAdapter()
{
    // The input listener was created with the server, so the adapter lets go of it first.
    m_inputListener.reset();
    m_server.reset();
}

void QuorlAdapter::sendResetMessage()
{
    // Only noted here; the next add_listeners call hands the request to its new output listener.
    m_resetRequested = true;
}

bool QuorlAdapter::willSendResetMessage()
{
    return m_resetRequested;
}

std::shared_ptr<QuorlInputListener>
QuorlAdapter::createQuorlInputListener(const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                                       std::shared_ptr<InputSignalQueue> input_queue,
                                       double time_step, bool auto_stepping)
{
    return std::make_shared<QuorlInputListener>(server(), velmora_scene, std::move(input_queue),
                                                time_step, auto_stepping);
}

void QuorlAdapter::bind(const std::string& address)
{
    auto server = std::make_shared<quorl::Server>();
    // A failed bind throws here, and the unbound server goes with the exception.
    const std::string bound = server->bind(address);
    // Stored only after the bind succeeded: after a failure m_server is still empty, so the next
    // add_listeners call tries to bind again.
    m_server = std::move(server);
    VELMORA_LOG_INFO("Quorl is listening on {}", bound);
    if (!isLocalEndpoint(bound)) {
        VELMORA_LOG_WARN("Quorl is listening on {} - reachable from other hosts", bound);
    }
}

void QuorlAdapter::add_listeners(kvoSDK::Simulation* simulation,
                                 const std::string& quorl_server_addr,
                                 const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                                 std::shared_ptr<InputSignalQueue> input_queue,
                                 std::shared_ptr<OutputSignalQueue> output_queue,
                                 OutputSignalListener* output_signal_listener, double time_step,
                                 bool autostepping)
{
    m_link->outputSignalListener = output_signal_listener;
    if (!m_server) {
        bind(quorl_server_addr);
    }

    // The previous output listener may still be held by its simulation, so it is retired before
    // the new one takes its place in the link.
    if (QuorlOutputListener* previous = m_link->outputListener.get()) {
        previous->retire();
    }
    QuorlOutputListenerRef outputListener(
        new QuorlOutputListener(m_server, std::move(output_queue)));
    m_link->outputListener = outputListener;

    // A kept input listener gets the new scene and queue; the time step and the stepping mode are
    // used only when it is created.
    if (m_inputListener) {
        m_inputListener->updateScene(velmora_scene);
        m_inputListener->updateInputQueue(input_queue);
    } else {
        m_inputListener = createQuorlInputListener(velmora_scene, std::move(input_queue), time_step,
                                                   autostepping);
    }

    // The input listener stores the callback, so shared pointers in it would keep the link and the
    // server alive for as long as the listener lives.
    std::weak_ptr<Link> weakLink = m_link;
    std::weak_ptr<quorl::Server> weakServer = m_server;
    m_inputListener->setSensorRequestCallback([weakLink, weakServer](const kvo::TimeStamp& time) {
        const auto server = weakServer.lock();
        if (!server) {
            return;
        }
        const auto link = weakLink.lock();
        if (!link) {
            replyError(*server, "Remote-control adapter is gone");
            return;
        }
        // Posting comes before the reply, so that the values read for this request are in the
        // output queue when it is sent.
        if (OutputSignalListener* outputSignals = link->outputSignalListener.get()) {
            outputSignals->post(time);
        } else {
            VELMORA_LOG_ERROR("Output-signal listener is gone - sending the output queue as it is");
        }
        if (QuorlOutputListener* output = link->outputListener.get()) {
            output->last(time);
        } else {
            replyError(*server, "Remote-control output listener is gone");
        }
    });

    // The simulation holds the output listener: once it is gone (with its simulation, or never
    // added for want of one), a control is refused at once instead of waiting for a reply.
    m_inputListener->setControlReplyCheck(
        [answering = kvo::observer_ptr<QuorlOutputListener>(outputListener.get())] {
            return answering.valid();
        });

    // Taking the flag also clears it, so one request leads to one reset message, however many
    // calls follow.
    if (std::exchange(m_resetRequested, false)) {
        outputListener->sendResetMessage();
    }
    if (simulation) {
        simulation->add(outputListener.get(), QuorlOutputListener::RECOMMENDED_PRIO);
    } else {
        VELMORA_LOG_ERROR("No simulation - the remote-control output listener answers nothing");
    }
}

// Judges by the text alone, without resolving names. The colon after "localhost" makes the match
// cover the whole host name, not just its beginning. Any other TCP host, a wildcard included, and
// any other transport counts as reachable from outside.
bool isLocalEndpoint(const std::string& endpoint)
{
    const std::string_view text = endpoint;
    if (text.starts_with("ipc://") || text.starts_with("inproc://")) {
        return true;
    }
    constexpr std::string_view tcp = "tcp://";
    if (!text.starts_with(tcp)) {
        return false;
    }
    const std::string_view host = text.substr(tcp.size());
    return host.starts_with("127.") || host.starts_with("localhost:") || host.starts_with("[::1]:");
}

} // namespace kvovelmora
