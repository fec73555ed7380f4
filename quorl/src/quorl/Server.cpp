#include "quorl/Server.h"

#include "quorl/MessageFromBytes.h"
#include "quorl/ProtobufLog.h"

#include <google/protobuf/stubs/common.h>

#include <algorithm>
#include <cerrno>

namespace quorl {

Server::Server()
{
    google::protobuf::internal::VerifyVersion(GOOGLE_PROTOBUF_VERSION,
                                              GOOGLE_PROTOBUF_MIN_LIBRARY_VERSION, "Server");
    routeProtobufLog();
    m_context = std::make_unique<zmq::context_t>();
    m_socket = std::make_unique<zmq::socket_t>(*m_context, zmq::socket_type::rep);
    // A larger frame would be copied whole and parsed twice; ZeroMQ drops it on arrival.
    m_socket->set(zmq::sockopt::maxmsgsize, maxFrameSize);
}

Server::~Server()
{
    stop();
}

zmq::socket_t& Server::socket()
{
    if (!m_socket) {
        throw zmq::error_t(ENOTSOCK);
    }
    return *m_socket;
}

void Server::bind(const std::string& endpoint)
{
    socket().bind(endpoint);
}

bool Server::sent(const void* data, std::size_t size)
{
    if (!socket().send(zmq::const_buffer(data, size), zmq::send_flags::none)) {
        return false;
    }
    m_replyPending = false;
    return true;
}

bool Server::send(const Message& message)
{
    return sendBytes(message.serializeToBytes());
}

bool Server::sendBytes(const std::string& bytes)
{
    return sent(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

bool Server::receiveBytes(std::string& bytes)
{
    zmq::message_t frame;
    if (!socket().recv(frame, zmq::recv_flags::dontwait)) {
        return false;
    }
    m_replyPending = true;
    const std::size_t count = std::min(bytes.size(), frame.size());
    std::copy_n(frame.data<char>(), count, bytes.begin());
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
    zmq::message_t frame;
    if (!socket().recv(frame, block ? zmq::recv_flags::none : zmq::recv_flags::dontwait)) {
        return nullptr;
    }
    m_replyPending = true;
    return messageFromBytes(frame.to_string());
}

std::unique_ptr<Message> Server::blockingReceive()
{
    return receive(true);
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
