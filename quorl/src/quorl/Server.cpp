#include "quorl/Server.h"

#include "quorl/MessageFromBytes.h"
#include "quorl/ProtobufLog.h"

#include <google/protobuf/stubs/common.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace quorl {

namespace {

// Runs one ZeroMQ call again for as long as a signal interrupts it: a host's signal handler
// installed without SA_RESTART makes ZeroMQ fail with EINTR, and the call did nothing then.
template <typename Call>
auto uninterrupted(Call&& call)
{
    while (true) {
        try {
            return call();
        } catch (const zmq::error_t& error) {
            if (error.num() != EINTR) {
                throw;
            }
        }
    }
}

zmq::recv_result_t receivePart(zmq::socket_t& socket, zmq::message_t& part, zmq::recv_flags flags)
{
    return uninterrupted([&] { return socket.recv(part, flags); });
}

zmq::send_result_t sendPart(zmq::socket_t& socket, zmq::const_buffer bytes, zmq::send_flags flags)
{
    return uninterrupted([&] { return socket.send(bytes, flags); });
}

// Refuses a TCP endpoint whose port is neither a number from 1 to 65535 nor "*" (a free port):
// ZeroMQ would bind the number modulo 65536, and take a number from the start of other text.
void checkPort(const std::string& endpoint)
{
    constexpr std::string_view tcp = "tcp://";
    if (!endpoint.starts_with(tcp)) {
        return;
    }
    const std::size_t colon = endpoint.rfind(':');
    const std::string_view port =
        colon < tcp.size() ? std::string_view() : std::string_view(endpoint).substr(colon + 1);
    if (port == "*") {
        return;
    }
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || number < 1 ||
        number > 65535) {
        throw std::invalid_argument("The port of " + endpoint +
                                    " is no number from 1 to 65535 - not bound");
    }
}

// The next part of a message whose first part was received: ZeroMQ hands a message over whole,
// so it is there at once. Whether further parts follow.
bool nextPart(zmq::socket_t& socket, zmq::message_t& part)
{
    return receivePart(socket, part, zmq::recv_flags::dontwait) && part.more();
}

} // namespace

Server::Server()
{
    google::protobuf::internal::VerifyVersion(GOOGLE_PROTOBUF_VERSION,
                                              GOOGLE_PROTOBUF_MIN_LIBRARY_VERSION, "Server");
    routeProtobufLog();
    open();
}

Server::~Server()
{
    stop();
}

void Server::open()
{
    m_context = std::make_unique<zmq::context_t>();
    m_socket = std::make_unique<zmq::socket_t>(*m_context, zmq::socket_type::router);
    // A larger frame would be copied whole and parsed twice; ZeroMQ drops it on arrival.
    m_socket->set(zmq::sockopt::maxmsgsize, maxFrameSize);
}

zmq::socket_t& Server::socket()
{
    if (!m_socket) {
        throw zmq::error_t(ENOTSOCK);
    }
    return *m_socket;
}

void Server::checkTurn(bool replying)
{
    socket();
    if (m_replyPending != replying) {
        throw zmq::error_t(EFSM);
    }
}

std::string Server::bind(const std::string& endpoint)
{
    zmq::socket_t& in = socket();
    checkPort(endpoint);
    uninterrupted([&] { in.bind(endpoint); });
    m_endpoints.push_back(in.get(zmq::sockopt::last_endpoint));
    return m_endpoints.back();
}

bool Server::send(const Message& message)
{
    return sendBytes(message.serializeToBytes());
}

bool Server::sendBytes(const std::string& bytes)
{
    checkTurn(true);
    if (!sendFrame(bytes)) {
        return false;
    }
    m_replyPending = false;
    return true;
}

bool Server::sendFrame(const std::string& bytes)
{
    zmq::socket_t& out = socket();
    // Copies, so that a send that would block can be tried again; a router socket drops a reply
    // to a peer that has gone or reads nothing more instead of blocking.
    for (const zmq::message_t& hop : m_envelope) {
        sendPart(out, zmq::const_buffer(hop.data(), hop.size()), zmq::send_flags::sndmore);
    }
    if (!sendPart(out, zmq::const_buffer(bytes.empty() ? nullptr : bytes.data(), bytes.size()),
                  zmq::send_flags::none)) {
        return false;
    }
    m_envelope.clear();
    return true;
}

bool Server::receiveEnvelope(zmq::recv_flags flags)
{
    zmq::socket_t& in = socket();
    while (true) {
        m_envelope.clear();
        zmq::message_t part;
        if (!receivePart(in, part, flags)) {
            return false;
        }
        // The envelope ends with the first empty part; every part of it has more after it. A
        // message whose last part comes first has none, and one whose envelope would be longer
        // than maxEnvelopeParts is read to its end; both are dropped.
        bool more = part.more();
        while (more && m_envelope.size() < maxEnvelopeParts) {
            const bool delimiter = part.size() == 0;
            m_envelope.push_back(std::move(part));
            if (delimiter) {
                return true;
            }
            more = nextPart(in, part);
        }
        while (more) {
            more = nextPart(in, part);
        }
    }
}

std::optional<Frame> Server::receiveFrame(bool block)
{
    zmq::socket_t& in = socket();
    if (!m_inRequest &&
        !receiveEnvelope(block ? zmq::recv_flags::none : zmq::recv_flags::dontwait)) {
        return std::nullopt;
    }
    zmq::message_t part;
    m_inRequest = nextPart(in, part);
    return Frame(part.to_string(), m_inRequest);
}

std::optional<std::string> Server::receiveRequest(bool block)
{
    checkTurn(false);
    std::optional<Frame> first = receiveFrame(block);
    if (!first) {
        return std::nullopt;
    }
    m_replyPending = true;
    std::size_t frames = 1;
    for (bool more = first->more; more; ++frames) {
        const std::optional<Frame> next = receiveFrame(false);
        more = next && next->more;
    }
    if (frames > 1) {
        throw std::runtime_error("A request of " + std::to_string(frames) +
                                 " frames - a request is one frame");
    }
    return std::move(first->bytes);
}

bool Server::receiveBytes(std::string& bytes)
{
    const std::optional<std::string> frame = receiveRequest(false);
    if (!frame) {
        return false;
    }
    std::copy_n(frame->begin(), std::min(bytes.size(), frame->size()), bytes.begin());
    return true;
}

bool Server::mustSend() const
{
    return m_replyPending;
}

bool Server::mustReceive() const
{
    return !m_replyPending;
}

std::unique_ptr<Message> Server::receive(bool block)
{
    const std::optional<std::string> frame = receiveRequest(block);
    return frame ? messageFromBytes(*frame) : nullptr;
}

std::unique_ptr<Message> Server::blockingReceive()
{
    return receive(true);
}

void Server::reopen()
{
    // A stopped server stays stopped.
    socket();
    stop();
    open();
    m_envelope.clear();
    m_inRequest = false;
    m_replyPending = false;
    for (const std::string& endpoint : m_endpoints) {
        uninterrupted([&] { m_socket->bind(endpoint); });
    }
}

void Server::stop()
{
    if (m_socket) {
        // ZeroMQ's default keeps an undelivered reply, and the context's termination waits for
        // it without end.
        m_socket->set(zmq::sockopt::linger, 0);
        m_socket->close();
        m_socket.reset();
    }
    if (m_context) {
        m_context->shutdown();
        // Terminates the context, again for as long as a signal interrupts it.
        m_context->close();
        m_context.reset();
    }
}

} // namespace quorl
