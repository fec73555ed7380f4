// The reply server on loopback: requests received, decoded and answered in turn, requests of
// several frames, the reply-pending flag, refusals out of turn, frames past the size limit,
// messages without a routing envelope from peers that have gone, reopening and stopping, ports
// that are refused, and serving under a storm of signals.

#include "LoopbackSupport.h"
#include "SignalStorm.h"
#include "WireSupport.h"

#include "quorl/ErrorMessageBuilder.h"
#include "quorl/Messages.h"
#include "quorl/ResetMessageBuilder.h"
#include "quorl/Server.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorl {
namespace {

using test::bytes;
using test::Client;
using test::receiveBytesWithin;
using test::receiveWithin;

// Drives servers and clients in one process over ipc and loopback tcp, comparing after a step what
// was transferred and which of the two states `flags` reports. The fixture binds `m_server` before
// a test body starts, while tests about binding, stopping, reopening, size limits and signals make
// their own servers. The order that matters throughout is receive, then send: a request that
// `receive` refuses by throwing has still been taken off the socket and must be answered before
// the next one. `expectServed` is the common closing step, a full exchange which shows that the
// server still works after the trouble before it.
class ServerTest : public ::testing::Test {
protected:
    ServerTest() { m_server.bind(m_endpoint); }

    // The order of these members matters: the endpoint is made from the folder, and the
    // constructor body binds the finished server to it. On destruction the server goes first and
    // the folder last.
    test::TemporaryFolder m_folder;
    std::string m_endpoint = m_folder.ipcEndpoint("server");
    Server m_server;
};

// The flag as (mustSend, mustReceive).
std::pair<bool, bool> flags(const Server& server)
{
    return {server.mustSend(), server.mustReceive()};
}

// Exactly one of the pair is true in both states. Taking a request moves the server from the first
// to the second, sending the reply moves it back, and a call refused out of turn must leave the
// state as it was.
const std::pair<bool, bool> awaitingRequest{false, true};
const std::pair<bool, bool> replyPending{true, false};

// `frame` is hex text that `bytes` turns into the frame sent, so "" stands for a frame of no
// bytes.
struct RequestCase {
    const char* what;
    std::string frame;
    protobuf::MessageType type;
    bool wellFormed;
};

TEST_F(ServerTest, requestsAreReceivedDecodedAndAnsweredInTurn)
{
    // The last case announces a text of five bytes (1A 05) but holds one, 61. Its type was read
    // before that point, so the request still arrives with a type and is merely marked as not well
    // formed.
    const std::vector<RequestCase> cases = {
        {"a zero-length frame is a handshake init", "", protobuf::HandshakeInitMessageType, true},
        {"a control message", "08 02 12 05 0A 01 72 12 00", protobuf::ControlMessageType, true},
        {"a sensor request", "08 06", protobuf::SensorRequestMessageType, true},
        {"a malformed error message", "08 05 1A 05 61", protobuf::ErrorMessageType, false},
    };
    Client client(m_endpoint);
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flags(m_server), awaitingRequest);
        client.send(bytes(c.frame));
        const auto request = receiveWithin(m_server);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->messageType(), c.type);
        EXPECT_EQ(request->isWellFormed(), c.wellFormed);
        EXPECT_EQ(flags(m_server), replyPending);

        // The reply carries the name of the case, so a reply left over from an earlier case could
        // not pass the comparison below.
        const auto reply = ErrorMessageBuilder::builder()->withErrorMessage(c.what).build();
        EXPECT_TRUE(m_server.send(*reply));
        EXPECT_EQ(flags(m_server), awaitingRequest);
        EXPECT_EQ(client.receive(), reply->serializeToBytes());
    }
}

// No client has connected, so both calls must return at once. The false from `receiveBytes` is
// what tells an empty queue from a zero-length frame, which leaves the string alone too.
TEST_F(ServerTest, nothingWaitingLeavesTheFlagAndTheStringAlone)
{
    EXPECT_EQ(m_server.receive(false), nullptr);
    std::string bytes = "kept";
    EXPECT_FALSE(m_server.receiveBytes(bytes));
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(flags(m_server), awaitingRequest);
}

// Returns 0 when the call goes through, which matches none of the error numbers expected here.
// Exceptions of other types are not caught and fail the test.
int errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const zmq::error_t& error) {
        return error.num();
    }
    return 0;
}

TEST_F(ServerTest, theSocketRefusesUseOutOfTurn)
{
    const auto reply = ResetMessageBuilder::builder()->build();
    // A ZeroMQ reply socket has to receive before it may send, and reports a call out of that
    // order as EFSM.
    EXPECT_EQ(errorNumberOf([&] { m_server.send(*reply); }), EFSM);
    EXPECT_EQ(errorNumberOf([&] { m_server.sendBytes("x"); }), EFSM);
    EXPECT_EQ(flags(m_server), awaitingRequest);

    Client client(m_endpoint);
    client.send(bytes("08 04"));
    ASSERT_NE(receiveWithin(m_server), nullptr);
    std::string buffer(4, '\0');
    // The refused receives must not cost the client its reply: the request taken above stays
    // pending, and the `send` below still reaches the client.
    EXPECT_EQ(errorNumberOf([&] { m_server.receive(false); }), EFSM);
    EXPECT_EQ(errorNumberOf([&] { m_server.receiveBytes(buffer); }), EFSM);
    EXPECT_EQ(flags(m_server), replyPending);
    EXPECT_TRUE(m_server.send(*reply));
    EXPECT_EQ(client.receive(), bytes("08 04"));
}

// The length of `before` sets how much may be copied; the string is not resized, so `after` has
// the same length. Unlike in `RequestCase`, the frames are the raw bytes.
struct BytesCase {
    const char* what;
    std::string before;
    std::string frame;
    std::string after;
};

TEST_F(ServerTest, receiveBytesCopiesAsMuchAsTheStringHolds)
{
    // The strings with a zero byte are built with an explicit length, since construction from the
    // literal alone would stop at that byte. Three bytes copied into "...." leave the last dot in
    // place.
    const std::vector<BytesCase> cases = {
        {"an empty string takes nothing", "", "abc", ""},
        {"a shorter string takes the frame's start", "..", "abc", "ab"},
        {"a longer string keeps its tail", ".....", "abc", "abc.."},
        {"embedded zero bytes are copied", "....", std::string("a\0b", 3), std::string("a\0b.", 4)},
        {"a zero-length frame changes nothing", "..", "", ".."},
    };
    Client client(m_endpoint);
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.what);
        client.send(c.frame);
        std::string bytes = c.before;
        // What does not fit is dropped and not kept for later: after "ab" was taken from "abc",
        // the next case must get "abc.." and not the left-over "c".
        ASSERT_TRUE(receiveBytesWithin(m_server, bytes));
        EXPECT_EQ(bytes, c.after);
        EXPECT_EQ(flags(m_server), replyPending);
        EXPECT_TRUE(m_server.sendBytes(c.frame));
        EXPECT_EQ(client.receive(), c.frame);
    }
}

TEST_F(ServerTest, aTypeOutsideZeroToSixThrowsWithTheRequestPending)
{
    Client client(m_endpoint);
    client.send(bytes("08 07"));
    // The frame is off the socket before decoding fails, so the exception leaves a reply owed. The
    // handler below therefore finds `replyPending`, and sending an error message settles it.
    try {
        receiveWithin(m_server);
        ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Serializing not implemented for: messageType: 7\n");
    }
    EXPECT_EQ(flags(m_server), replyPending);
    EXPECT_TRUE(m_server.send(*ErrorMessageBuilder::builder()->withErrorMessage("no").build()));
    EXPECT_EQ(client.receive(), bytes("08 05 1A 02 6E 6F"));
}

// The client's reset request is received as one and answered.
void expectServed(Server& server, Client& client)
{
    client.send(bytes("08 04"));
    const auto request = receiveWithin(server);
    // A failed assertion leaves just this function; the calling test goes on with its next
    // statement.
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->messageType(), protobuf::ResetMessageType);
    EXPECT_TRUE(server.sendBytes("answered"));
    EXPECT_EQ(client.receive(), "answered");
}

TEST_F(ServerTest, aRequestOfSeveralFramesIsReadWholeAndRefusedWithTheRequestPending)
{
    const std::vector<std::pair<const char*, std::function<void()>>> receivers = {
        {"receive", [&] { receiveWithin(m_server); }},
        {"receiveBytes",
         [&] {
             std::string buffer(2, '.');
             receiveBytesWithin(m_server, buffer);
         }},
    };
    // The shapes put a zero-length frame first, in the middle and last, and in the second case
    // both frames would be valid requests by themselves. None of this may make the server take one
    // of the frames as the request.
    const std::vector<std::vector<std::string>> requests = {
        {"", "x"},
        {bytes("08 06"), bytes("08 06")},
        {"a", "", "b", ""},
    };
    // One client goes through all six combinations of receiver and request, so a frame left behind
    // by one of them would disturb the exchanges after it.
    Client client(m_endpoint);
    for (const auto& [what, receiveOne] : receivers) {
        for (const std::vector<std::string>& frames : requests) {
            SCOPED_TRACE(std::string(what) + ", " + std::to_string(frames.size()) + " frames");
            client.send(frames);
            try {
                receiveOne();
                ADD_FAILURE() << "received";
            } catch (const std::runtime_error& error) {
                // The number covers zero-length frames as well: "a", "", "b", "" is reported as 4.
                // The server can know it only after reading to the last frame.
                EXPECT_EQ(std::string(error.what()), "A request of " +
                                                         std::to_string(frames.size()) +
                                                         " frames - a request is one frame");
            }
            EXPECT_EQ(flags(m_server), replyPending);
            EXPECT_TRUE(m_server.sendBytes("refused"));
            EXPECT_EQ(client.receive(), "refused");

            // Nothing of it is left for the next request.
            expectServed(m_server, client);
        }
    }
}

TEST_F(ServerTest, blockingReceiveWaitsForTheFrame)
{
    Client client(m_endpoint);
    client.send(bytes("08 06"));
    // The request may already be waiting here; a receive that starts before its request is sent is
    // tested in `aBlockingReceiveWaitsThroughSignals`. The request stays unanswered, so the
    // fixture also destroys a server that owes a reply.
    const auto request = m_server.blockingReceive();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->messageType(), protobuf::SensorRequestMessageType);
    EXPECT_EQ(flags(m_server), replyPending);
}

TEST(ServerBindTest, aSecondServerOnATakenAddressThrows)
{
    const std::string endpoint = test::tcpEndpoint(test::freePort());
    // `first` has to outlive the second bind, since its destruction would free the address.
    Server first;
    first.bind(endpoint);
    Server second;
    EXPECT_EQ(errorNumberOf([&] { second.bind(endpoint); }), EADDRINUSE);
}

TEST(ServerBindTest, aTcpPortThatIsNoNumberFromOneTo65535IsRefused)
{
    // The list holds values that a careless conversion would let through: 4294967297 is 2^32 + 1
    // and becomes 1 when cut to 32 bits, 99999 becomes 34463 when cut to 16. "12ab" and "1.5"
    // start with digits, and "+80" and " 80" are accepted by functions such as `strtol`.
    const std::vector<std::string> ports = {"99999", "65536", "4294967297", "0",   "-1",
                                            "12ab",  "",      "+80",        " 80", "1.5"};
    // The same server meets all the refusals and then binds a good port below, so a refused
    // endpoint must leave it usable.
    Server server;
    for (const std::string& port : ports) {
        const std::string endpoint = "tcp://127.0.0.1:" + port;
        SCOPED_TRACE(endpoint);
        try {
            server.bind(endpoint);
            ADD_FAILURE() << "bound";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The port of " + endpoint + " is no number from 1 to 65535 - not bound");
        }
    }
    const std::string endpoint = test::tcpEndpoint(test::freePort());
    EXPECT_EQ(server.bind(endpoint), endpoint);
    Client client(endpoint);
    expectServed(server, client);
}

TEST(ServerBindTest, bindAnswersTheEndpointAsBound)
{
    Server server;
    // With `*` the system picks the port, so the returned string is the one way for the caller to
    // learn it. Connecting to that string below proves that it names the bound port.
    const std::string any = server.bind("tcp://127.0.0.1:*");
    EXPECT_EQ(any.rfind("tcp://127.0.0.1:", 0), 0u);
    EXPECT_NE(any, "tcp://127.0.0.1:*");
    Client client(any);
    expectServed(server, client);
}

TEST_F(ServerTest, afterStopNothingButStopAndTheFlagAnswers)
{
    m_server.stop();
    // The second call checks that stopping a stopped server is harmless.
    m_server.stop();
    const auto reply = ResetMessageBuilder::builder()->build();
    // The empty string leaves nothing to copy, yet `receiveBytes` must still report the closed
    // socket.
    std::string buffer;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"bind", [&] { m_server.bind(m_endpoint); }},
        {"send", [&] { m_server.send(*reply); }},
        {"sendBytes", [&] { m_server.sendBytes("x"); }},
        {"receiveBytes", [&] { m_server.receiveBytes(buffer); }},
        {"receive", [&] { m_server.receive(false); }},
        {"blockingReceive", [&] { m_server.blockingReceive(); }},
        {"reopen", [&] { m_server.reopen(); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        EXPECT_EQ(errorNumberOf(call), ENOTSOCK);
    }
    EXPECT_EQ(flags(m_server), awaitingRequest);
}

// A reply the peer does not read, far larger than the socket buffers between them.
constexpr std::size_t undeliveredSize = std::size_t{32} << 20;

TEST(ServerStopTest, stopAndDestructionReturnWithAReplyUndelivered)
{
    // An ending gets the owning pointer by reference, so that it can destroy the server itself.
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<Server>&)>>>
        endings = {
            {"stop, then destruction",
             [](std::unique_ptr<Server>& server) {
                 server->stop();
                 server.reset();
             }},
            {"destruction", [](std::unique_ptr<Server>& server) { server.reset(); }},
        };
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        const int port = test::freePort();
        auto server = std::make_unique<Server>();
        server->bind(test::tcpEndpoint(port));
        test::RawRequester peer(port, 4096);
        ASSERT_TRUE(peer.request(2));
        ASSERT_NE(receiveWithin(*server), nullptr);
        EXPECT_TRUE(server->sendBytes(std::string(undeliveredSize, 'r')));
        // The peer starts reading only after this returns, on the same thread. An ending that
        // waited for the reply to be delivered would therefore hang here.
        end(server);
        const auto read = peer.readUntilClosed();
        ASSERT_TRUE(read.has_value());
        // Fewer bytes than the reply holds means that the rest was dropped when the connection
        // closed.
        EXPECT_LT(*read, undeliveredSize);
    }
}

TEST(ServerFrameSizeTest, framesUpToTheLimitArriveLargerOnesCloseTheConnection)
{
    const int port = test::freePort();
    Server server;
    server.bind(test::tcpEndpoint(port));

    test::RawRequester oversized(port, 0);
    oversized.request(Server::maxFrameSize + 1);
    EXPECT_TRUE(oversized.readUntilClosed().has_value());
    // The oversized frame must not surface as a request, not even a cut one, and must leave no
    // reply owed.
    EXPECT_EQ(server.receive(false), nullptr);
    EXPECT_EQ(flags(server), awaitingRequest);

    // The largest frame accepted: an error message whose text fills it (seven bytes of header,
    // the text's length a varint of four).
    const std::size_t textSize = static_cast<std::size_t>(Server::maxFrameSize) - 7;
    // The length bytes F9 FF FF 07 are written out by hand: 121 + 127 * 2^7 + 127 * 2^14 + 7 *
    // 2^21 = 16777209. With the seven header bytes that makes 16777216, so they fit this value of
    // `maxFrameSize` alone and must be changed together with it.
    const std::string frame = bytes("08 05 1A F9 FF FF 07") + std::string(textSize, 'a');
    Client client(test::tcpEndpoint(port));
    client.send(frame);
    const auto request = receiveWithin(server);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->isWellFormed());
    EXPECT_EQ(request->serializeToBytes(), frame);
    EXPECT_EQ(request->messageType(), protobuf::ErrorMessageType);
}

TEST(ServerReopenTest, aReopenedServerDropsWhatWasPendingAndServesItsEndpoints)
{
    test::TemporaryFolder folder;
    const std::vector<std::string> endpoints = {folder.ipcEndpoint("reopened"),
                                                test::tcpEndpoint(test::freePort())};
    for (const std::string& endpoint : endpoints) {
        SCOPED_TRACE(endpoint);
        Server server;
        server.bind(endpoint);
        Client dropped(endpoint);
        dropped.send(bytes("08 06"));
        ASSERT_NE(receiveWithin(server), nullptr);
        // The request of `dropped` is pending at this point and gets no reply. No `bind` follows,
        // so `reopen` itself has to take the endpoint again, for ipc as for tcp.
        server.reopen();
        EXPECT_EQ(flags(server), awaitingRequest);

        Client next(endpoint);
        expectServed(server, next);
    }
}

// Answers the request waiting, whatever it holds: true when there was one.
bool answerAny(Server& server)
{
    bool received = false;
    try {
        received = server.receive(false) != nullptr;
    } catch (const std::runtime_error&) {
        // A request that was refused has been received all the same and is owed a reply. A
        // `zmq::error_t` is no `std::runtime_error` and passes through to the test.
        received = true;
    }
    // Without a request the send is skipped, because out of turn it would throw EFSM.
    return received && server.sendBytes(bytes("08 05"));
}

TEST(ServerDepartedPeersTest, theirMessagesWithoutEnvelopeCostTheNextControllerNoReply)
{
    const std::vector<std::pair<const char*, std::function<void(int)>>> departures = {
        {"a dealer's message of two frames, without the empty delimiter",
         [](int port) {
             zmq::context_t context;
             zmq::socket_t dealer(context, zmq::socket_type::dealer);
             // Closing waits until the message is out.
             dealer.set(zmq::sockopt::linger, test::waitLimitMs);
             dealer.connect(test::tcpEndpoint(port));
             dealer.send(zmq::str_buffer("a"), zmq::send_flags::sndmore);
             dealer.send(zmq::str_buffer("b"), zmq::send_flags::none);
         }},
        // Bytes that are no greeting of the current wire protocol read as frames of the first:
        // each its length (its flags byte counted), its flags (1: more frames follow), its
        // bytes. An empty routing id, then "a" with more after it, then "b".
        {"a raw connection's bytes, read as two frames without the empty delimiter",
         [](int port) { test::sendAndLeave(port, bytes("01 00 02 01 61 02 00 62")); }},
    };
    for (const auto& [what, depart] : departures) {
        SCOPED_TRACE(what);
        const int port = test::freePort();
        Server server;
        server.bind(test::tcpEndpoint(port));
        depart(port);
        // Time for the server's I/O thread to see the peers gone before anything is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        Client controller(test::tcpEndpoint(port));
        controller.send(bytes("08 06"));
        std::optional<std::string> reply;
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(test::waitLimitMs);
        // Server and controller take turns on this one thread, the controller waiting a
        // millisecond at a time. Several rounds may be needed, since the server can come upon a
        // departed peer's message first. If time runs out, `reply` stays empty and the comparison
        // below fails.
        while (!reply && std::chrono::steady_clock::now() < end) {
            answerAny(server);
            reply = controller.receive(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(reply, bytes("08 05"));
    }
}

// A request that costs the server much to read, sent in ways a controller's request socket does
// not; whether it is answered (with the error it makes `receive` throw) or dropped unanswered.
// `send` answers what has to live until the server has read the request.
struct CostlyRequest {
    const char* what;
    std::function<std::shared_ptr<void>(const std::string&)> send;
    std::optional<std::string> refusal;
};

// The `shared_ptr<void>` still destroys the `Client` properly when the last owner lets go, so
// callers can hold senders of different types in the same way.
std::shared_ptr<void> sentBy(const std::string& endpoint, const std::vector<std::string>& frames)
{
    auto client = std::make_shared<Client>(endpoint);
    client->send(frames);
    return client;
}

// A dealer socket, which sends whatever envelope it is given.
struct Dealer {
    // The context must come before the socket, which is built from it and has to be closed before
    // the context is destroyed.
    zmq::context_t context;
    zmq::socket_t socket{context, zmq::socket_type::dealer};
};

TEST(ServerCostlyRequestsTest, eachIsRefusedOrDroppedAndServingGoesOn)
{
    const std::string megabyte(std::size_t{1} << 20, 'x');
    std::string manyParts = bytes("08 02");
    // An entry of 12 00 takes two bytes, so the frame has 2 + 2 * 70000 = 140002 bytes. That is
    // far below the frame limit, and it is the number of parts, above 65536, that gets it refused.
    for (int part = 0; part < 70000; ++part) {
        manyParts += bytes("12 00");
    }
    const std::vector<CostlyRequest> requests = {
        {"40 frames of a megabyte",
         [&](const std::string& endpoint) {
             return sentBy(endpoint, std::vector<std::string>(40, megabyte));
         },
         "A request of 40 frames - a request is one frame"},
        {"a frame that would decode into too many parts",
         [&](const std::string& endpoint) { return sentBy(endpoint, {manyParts}); },
         "A ControlMessage that decodes into more than 65536 parts - not decoded"},
        {"a routing envelope of more parts than are kept",
         [](const std::string& endpoint) {
             auto dealer = std::make_shared<Dealer>();
             dealer->socket.set(zmq::sockopt::linger, test::waitLimitMs);
             dealer->socket.connect(endpoint);
             // With the routing id the router adds, one part more than is kept.
             for (std::size_t hop = 1; hop < Server::maxEnvelopeParts; ++hop) {
                 dealer->socket.send(zmq::str_buffer("hop"), zmq::send_flags::sndmore);
             }
             dealer->socket.send(zmq::str_buffer(""), zmq::send_flags::sndmore);
             // The body is a valid sensor request, so nothing but the envelope can be the reason
             // for dropping it.
             dealer->socket.send(zmq::str_buffer("\x08\x06"), zmq::send_flags::none);
             return std::shared_ptr<void>(dealer);
         },
         std::nullopt},
    };
    for (const CostlyRequest& request : requests) {
        SCOPED_TRACE(request.what);
        test::TemporaryFolder folder;
        const std::string endpoint = folder.ipcEndpoint("costly");
        Server server;
        server.bind(endpoint);
        const auto sender = request.send(endpoint);
        if (request.refusal) {
            try {
                receiveWithin(server);
                ADD_FAILURE() << "received";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), *request.refusal);
            }
            EXPECT_EQ(flags(server), replyPending);
            EXPECT_TRUE(server.sendBytes("refused"));
        } else {
            // Time for the message to arrive before the next one.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        Client next(endpoint);
        // `expectServed` insists on a reset request. Had the dropped sensor request been delivered
        // after all, its type would fail the check here.
        expectServed(server, next);
    }
}

TEST(ServerSignalTest, aBlockingReceiveWaitsThroughSignals)
{
    test::TemporaryFolder folder;
    const std::string endpoint = folder.ipcEndpoint("signalled");
    Server server;
    server.bind(endpoint);
    std::optional<std::string> reply;
    // The storm aims at the thread that constructs it, so it has to be made on this one, where the
    // blocking receive runs, and not on the controller's.
    test::SignalStorm storm;
    // The request comes while the receive waits.
    std::thread controller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Client client(endpoint);
        client.send(bytes("08 06"));
        reply = client.receive();
    });
    std::unique_ptr<Message> request;
    // This must not be an assertion that returns early: destroying `controller` before it is
    // joined would end the whole process. For the same reason a null request is handled by the
    // `if` below.
    EXPECT_NO_THROW(request = server.blockingReceive());
    if (request) {
        EXPECT_EQ(request->messageType(), protobuf::SensorRequestMessageType);
        EXPECT_TRUE(server.sendBytes("answered"));
    }
    // `reply` is written by the other thread and may be read only after the join.
    controller.join();
    EXPECT_EQ(reply, "answered");
    EXPECT_GT(test::SignalStorm::count(), 0);
}

TEST(ServerSignalTest, underASignalStormEveryRequestGetsItsOneReply)
{
    constexpr int requests = 3000;
    test::TemporaryFolder folder;
    const std::string endpoint = folder.ipcEndpoint("stormed");
    Server server;
    server.bind(endpoint);
    test::SignalStorm storm;
    int answered = 0;
    std::thread controller([&] {
        Client client(endpoint);
        for (int request = 0; request < requests; ++request) {
            client.send(std::to_string(request));
            // The request's number has to come back as the reply, so a lost, doubled or swapped
            // reply shows at once. The thread then gives up, and `answered` stays short of
            // `requests`.
            if (client.receive() != std::to_string(request)) {
                return;
            }
            ++answered;
        }
    });
    // Served without a pause, so that the storm finds the server inside ZeroMQ's calls.
    int served = 0;
    // One time limit covers the whole run of requests, not a single exchange.
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(test::waitLimitMs);
    try {
        while (served < requests && std::chrono::steady_clock::now() < end) {
            // The longest request, "2999", has four characters, so zero bytes remain after it.
            // `c_str()` below ends at the first of them and echoes just the digits: "17" followed
            // by six zeros goes back as "17".
            std::string frame(8, '\0');
            if (server.receiveBytes(frame)) {
                EXPECT_TRUE(server.sendBytes(frame.c_str()));
                ++served;
            }
        }
    } catch (const zmq::error_t& error) {
        // Caught here so that control still reaches the join below; `served` tells how far the run
        // got.
        ADD_FAILURE() << "request " << served << ": " << error.what();
    }
    controller.join();
    EXPECT_EQ(answered, requests);
    EXPECT_GT(test::SignalStorm::count(), 0);
}

} // namespace
} // namespace quorl
