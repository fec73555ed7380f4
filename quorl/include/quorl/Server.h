#pragma once

// The reply end of the remote-control link: one ZeroMQ reply socket (ZMQ_REP) over which a
// controller sends requests and the simulation answers each of them, one message of
// Messaging.proto per frame.
//
// The socket alternates strictly: after a request has been received, exactly one reply is sent
// before the next request can be received. The server mirrors this in its reply-pending flag
// (mustSend / mustReceive), which callers consult so that they never use the socket out of turn.
//
// Every ZeroMQ failure other than would-block throws zmq::error_t, carrying ZeroMQ's error
// number and text; the server catches nothing. A frame larger than maxFrameSize is dropped by
// ZeroMQ together with the peer's connection, and gets no reply. Operations other than stop on
// a stopped server throw zmq::error_t(ENOTSOCK). Not safe for concurrent use.

#include "quorl/Message.h"

#include <zmq.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace quorl {

class Server {
public:
    // The largest frame received: 16 MiB.
    static constexpr std::int64_t maxFrameSize = std::int64_t{16} << 20;

    // Checks that the protobuf runtime linked in matches the headers the messages were
    // generated with (a mismatch is the protobuf library's fatal error), then makes a context
    // and a reply socket in it that accepts frames up to maxFrameSize.
    Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket to `endpoint`, passed to ZeroMQ unchanged.
    virtual void bind(const std::string& endpoint);
    // Sends the message's bytes as one frame. True when sent (the reply-pending flag is then
    // cleared), false when the send would block (flag unchanged).
    virtual bool send(const Message& message);
    virtual bool sendBytes(const std::string& bytes);
    // Receives one frame without blocking and copies its first n bytes into `bytes`, n being
    // the smaller of the string's length and the frame's size (the string keeps its length).
    // True when a frame arrived (the flag is then set), false when none was waiting (`bytes`
    // untouched).
    virtual bool receiveBytes(std::string& bytes);
    // The reply-pending flag, and its negation.
    virtual bool mustSend() const;
    virtual bool mustReceive() const;
    // Receives one frame, waiting for it when `block`, and decodes it with messageFromBytes. An
    // empty pointer when not blocking and no frame was waiting. The flag is set before the
    // frame is decoded, so a decoder exception (a type outside 0 to 6) leaves the request
    // pending.
    virtual std::unique_ptr<Message> receive(bool block);
    virtual std::unique_ptr<Message> blockingReceive();
    // Closes the socket (an undelivered reply is dropped), then shuts the context down and
    // terminates it. Later calls, and the destructor after it, do nothing more.
    virtual void stop();
    // As stop.
    virtual ~Server();

private:
    zmq::socket_t& socket();
    bool sent(const void* data, std::size_t size);

    std::unique_ptr<zmq::socket_t> m_socket;
    std::unique_ptr<zmq::context_t> m_context;
    bool m_replyPending = false;
};

} // namespace quorl
