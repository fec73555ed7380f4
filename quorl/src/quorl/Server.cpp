#include "quorl/Server.h"

#include "quorl/MessageFromBytes.h"
#include "quorl/ProtobufLog.h"

#include <google/protobuf/stubs/common.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace quorl {

namespace {

// The next part of a message whose first part was received: ZeroMQ hands a message over whole,
// so it is there at once. Whether further parts follow.
bool nextPart(zmq::socket_t& socket, zmq::message_t& part)
{
    return socket.recv(part, zmq::recv_flags::dontwait) && part.more();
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

void Server::bind(const std::string& endpoint)
{
    socket().bind(endpoint);
    m_endpoints.push_back(m_socket->get(zmq::sockopt::last_endpoint));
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
    for (zmq::message_t& hop : m_envelope) {
        zmq::message_t copy;
        copy.copy(hop);
        out.send(copy, zmq::send_flags::sndmore);
    }
    if (!out.send(zmq::const_buffer(bytes.empty() ? nullptr : bytes.data(), bytes.size()),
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
        if (!in.recv(part, flags)) {
            return false;
        }
        // The envelope ends with the first empty part; every part of it has more after it. A
        // message whose last part comes first has none, and is dropped.
        bool more = part.more();
        while (more) {
            const bool delimiter = part.size() == 0;
            m_envelope.push_back(std::move(part));
            if (delimiter) {
                return true;
            }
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
        m_socket->bind(endpoint);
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
