#pragma once

// The reply end of the remote-control link: one ZeroMQ socket over which controllers (request
// sockets) send requests and the simulation answers each of them, one message of
// Messaging.proto per request of a single frame.
//
// The server alternates strictly, as a reply socket does: after a request has been received,
// exactly one reply is sent before the next request can be received. It mirrors this in its
// reply-pending flag (mustSend / mustReceive), which callers consult so that they never use it
// out of turn; used out of turn it throws zmq::error_t(EFSM).
//
// Underneath is a router socket: the server reads each message whole, keeps its routing envelope
// (the peer's routing id, any further hops, the empty delimiter) for the reply, and drops a
// message without such an envelope, as a reply socket does, and one whose envelope has more than
// maxEnvelopeParts parts. A reply socket of this ZeroMQ drops
// such a message by undoing the reply it began; when its sender has gone, the undo is half done,
// and the socket sends the next reply as the rest of the dropped one, into the void.
//
// A call that a signal interrupts (EINTR: a host's signal handler installed without SA_RESTART)
// is made again, also while a blocking receive waits. Every other ZeroMQ failure than
// would-block throws zmq::error_t, carrying ZeroMQ's error number and text. A frame larger than maxFrameSize is dropped by
// ZeroMQ together with the peer's connection, and gets no reply. Operations other than stop on
// a stopped server throw zmq::error_t(ENOTSOCK). Not safe for concurrent use.

#include "quorl/Message.h"

#include <zmq.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

// One frame of a request: its bytes, and whether further frames of the same request follow.
struct Frame {
    Frame(std::string frameBytes = {}, bool moreFollow = false)
        : bytes(std::move(frameBytes))
        , more(moreFollow)
    {}

    std::string bytes;
    bool more;
};

class Server {
public:
    // The largest frame received: 16 MiB.
    static constexpr std::int64_t maxFrameSize = std::int64_t{16} << 20;
    // The most parts of a routing envelope kept for the reply, the delimiter counted: a
    // controller's request socket sends two, each proxy on the way adds one.
    static constexpr std::size_t maxEnvelopeParts = 32;

    // Checks that the protobuf runtime linked in matches the headers the messages were
    // generated with (a mismatch is the protobuf library's fatal error), then makes a context
    // and a socket in it that accepts frames up to maxFrameSize.
    Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket to `endpoint`, passed to ZeroMQ unchanged, and returns the endpoint as
    // ZeroMQ resolved it (a port "*" as the port taken). A tcp:// endpoint whose port is neither
    // a number from 1 to 65535 nor "*" throws std::invalid_argument "The port of <endpoint> is no
    // number from 1 to 65535 - not bound", and nothing is bound.
    virtual std::string bind(const std::string& endpoint);
    // Sends the message's bytes as the reply, one frame. True when sent (the reply-pending flag
    // is then cleared), false when the send would block (flag unchanged).
    virtual bool send(const Message& message);
    virtual bool sendBytes(const std::string& bytes);
    // Receives one request without blocking and copies the first n bytes of its frame into
    // `bytes`, n being the smaller of the string's length and the frame's size (the string
    // keeps its length). True when a request arrived (the flag is then set), false when none was
    // waiting (`bytes` untouched). A request of several frames throws as `receive` does.
    virtual bool receiveBytes(std::string& bytes);
    // The reply-pending flag, and its negation.
    virtual bool mustSend() const;
    virtual bool mustReceive() const;
    // Receives one request, every frame of it, waiting for it when `block`, and decodes its
    // frame with messageFromBytes. An empty pointer when not blocking and none was waiting. The
    // flag is set before the frame is decoded, so that a request of several frames (which throws
    // std::runtime_error "A request of <n> frames - a request is one frame") and a decoder
    // exception (a type outside 0 to 6) leave the request pending, to be answered.
    virtual std::unique_ptr<Message> receive(bool block);
    virtual std::unique_ptr<Message> blockingReceive();
    // Closes the socket and the context, then opens them afresh, bound to the endpoints bound
    // before (as ZeroMQ resolved them): requests queued and a reply pending are dropped, and the
    // flag is cleared. For a socket that failed; zmq::error_t when a bind fails, ENOTSOCK after
    // stop.
    virtual void reopen();
    // Closes the socket (an undelivered reply is dropped), then shuts the context down and
    // terminates it. Later calls, and the destructor after it, do nothing more.
    virtual void stop();
    // As stop.
    virtual ~Server();

protected:
    // The transport underneath the turns and the flag. `receiveFrame`: the next frame of a
    // request, waiting for the first frame of one when `block`; nothing when not blocking and
    // none is waiting. `sendFrame`: the reply to the request last received, one frame; false
    // when the send would block.
    virtual std::optional<Frame> receiveFrame(bool block);
    virtual bool sendFrame(const std::string& bytes);

private:
    void open();
    zmq::socket_t& socket();
    // Throws zmq::error_t when the server is stopped (ENOTSOCK) or when it is not its turn to
    // reply (`replying`) or to receive (EFSM).
    void checkTurn(bool replying);
    // The frame of the next request, the request's other frames read and dropped; sets the flag.
    std::optional<std::string> receiveRequest(bool block);
    // Reads messages until one whose routing envelope is followed by a frame, keeping the
    // envelope; false when none is waiting.
    bool receiveEnvelope(zmq::recv_flags flags);

    std::unique_ptr<zmq::socket_t> m_socket;
    std::unique_ptr<zmq::context_t> m_context;
    std::vector<std::string> m_endpoints;
    // The routing envelope of the request last received, and whether frames of it are unread.
    std::vector<zmq::message_t> m_envelope;
    bool m_inRequest = false;
    bool m_replyPending = false;
};

} // namespace quorl
