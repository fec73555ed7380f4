#pragma once

// Test support for the server on loopback: endpoints in a temporary folder or on a free local
// port, a ZeroMQ request client whose every receive is bounded, a raw TCP requester that speaks
// the ZeroMQ wire protocol by hand (to send frames no client sends, or to stop reading), and
// raw TCP peers that send bytes and leave.

#include "quorl/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorl::test {

// Every wait on the network gives up after this; a test that reaches it fails.
constexpr int waitLimitMs = 10000;

// A folder of its own under the temporary folder, removed with its contents.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorl-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no temporary folder";
        }
        m_path = pattern;
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string ipcEndpoint(const std::string& name) const
    {
        return "ipc://" + (m_path / name).string();
    }

private:
    std::filesystem::path m_path;
};

// A local TCP port that nothing listened on a moment ago.
inline int freePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    return ntohs(address.sin_port);
}

inline std::string tcpEndpoint(int port)
{
    return "tcp://127.0.0.1:" + std::to_string(port);
}

// A controller's request socket.
class Client {
public:
    explicit Client(const std::string& endpoint)
        : m_socket(m_context, zmq::socket_type::req)
    {
        m_socket.set(zmq::sockopt::linger, 0);
        m_socket.connect(endpoint);
    }

    void send(const std::string& frame) { send(std::vector<std::string>{frame}); }
    // One request of these frames.
    void send(const std::vector<std::string>& frames)
    {
        for (std::size_t index = 0; index < frames.size(); ++index) {
            m_socket.send(zmq::buffer(frames[index]), index + 1 < frames.size()
                                                          ? zmq::send_flags::sndmore
                                                          : zmq::send_flags::none);
        }
    }

    // The reply, or nothing when none came within the wait.
    std::optional<std::string>
    receive(std::chrono::milliseconds wait = std::chrono::milliseconds(waitLimitMs))
    {
        zmq::pollitem_t item{m_socket.handle(), 0, ZMQ_POLLIN, 0};
        if (zmq::poll(&item, 1, wait) == 0) {
            return std::nullopt;
        }
        zmq::message_t reply;
        if (!m_socket.recv(reply, zmq::recv_flags::dontwait)) {
            return std::nullopt;
        }
        return reply.to_string();
    }

private:
    zmq::context_t m_context;
    zmq::socket_t m_socket;
};

// Asks the server without blocking until a frame has arrived or the wait limit has passed.
inline std::unique_ptr<Message> receiveWithin(Server& server)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs);
    while (std::chrono::steady_clock::now() < end) {
        if (auto message = server.receive(false)) {
            return message;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

inline bool receiveBytesWithin(Server& server, std::string& bytes)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs);
    while (std::chrono::steady_clock::now() < end) {
        if (server.receiveBytes(bytes)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A plain TCP connection to the local port. `receiveBuffer`: the socket's receive buffer in
// bytes, 0 for the system's.
inline int connectedSocket(int port, int receiveBuffer = 0)
{
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) {
        ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return peer;
}

// Connects to the local port, sends the bytes and closes the connection at once.
inline void sendAndLeave(int port, const std::string& bytes)
{
    const int peer = connectedSocket(port);
    EXPECT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    ::close(peer);
}

// A request peer over a plain TCP socket: the ZeroMQ greeting and handshake of a REQ socket
// (protocol 3.0, no security; the server's READY command fits a short frame), then requests
// framed by hand. After the handshake it reads only when asked, so the server's replies can be
// left undelivered.
class RawRequester {
public:
    // `receiveBuffer`: the socket's receive buffer in bytes, 0 for the system's.
    RawRequester(int port, int receiveBuffer)
        : m_socket(connectedSocket(port, receiveBuffer))
    {
        std::string greeting(64, '\0');
        greeting[0] = '\xFF';
        greeting[9] = '\x7F';
        greeting[10] = 3;
        greeting.replace(12, 4, "NULL");
        const std::string ready =
            std::string("\x04\x19\x05READY\x0BSocket-Type", 20) + std::string("\0\0\0\x03REQ", 7);
        write(greeting + ready);
        // Frames sent before the server's greeting and READY would count as handshake commands.
        read(greeting.size());
        const std::string flags = read(2);
        if (flags.size() == 2) {
            read(static_cast<unsigned char>(flags[1]));
        }
    }
    ~RawRequester() { ::close(m_socket); }
    RawRequester(const RawRequester&) = delete;
    RawRequester& operator=(const RawRequester&) = delete;

    // Sends a request of `size` bytes of 'x': the empty delimiter frame, then the body in a
    // long frame. False when the server closed the connection before it was all written.
    bool request(std::uint64_t size)
    {
        std::string head = std::string("\x01\x00\x02", 3);
        for (int shift = 56; shift >= 0; shift -= 8) {
            head += static_cast<char>((size >> shift) & 0xFF);
        }
        return write(head + std::string(size, 'x'));
    }

    // Sends bytes framed by the caller. False when the server closed the connection before they
    // were all written.
    bool sendFramed(const std::string& bytes) { return write(bytes); }

    // Reads until the server closes the connection: the number of bytes read, or nothing when
    // the connection stayed open for the wait limit.
    std::optional<std::size_t> readUntilClosed()
    {
        std::size_t total = 0;
        char buffer[65536];
        while (true) {
            pollfd item{m_socket, POLLIN, 0};
            if (::poll(&item, 1, waitLimitMs) <= 0) {
                return std::nullopt;
            }
            const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (count <= 0) {
                return total;
            }
            total += static_cast<std::size_t>(count);
        }
    }

private:
    // `count` bytes, or fewer when the connection closed or stayed silent for the wait limit.
    std::string read(std::size_t count)
    {
        std::string data;
        char buffer[256];
        while (data.size() < count) {
            pollfd item{m_socket, POLLIN, 0};
            if (::poll(&item, 1, waitLimitMs) <= 0) {
                ADD_FAILURE() << "the server sent nothing for " << waitLimitMs << " ms";
                break;
            }
            const ssize_t got =
                ::recv(m_socket, buffer, std::min(sizeof buffer, count - data.size()), 0);
            if (got <= 0) {
                ADD_FAILURE() << "the server closed the connection in the handshake";
                break;
            }
            data.append(buffer, static_cast<std::size_t>(got));
        }
        return data;
    }

    bool write(const std::string& data)
    {
        std::size_t written = 0;
        while (written < data.size()) {
            pollfd item{m_socket, POLLOUT, 0};
            if (::poll(&item, 1, waitLimitMs) <= 0) {
                ADD_FAILURE() << "the server took nothing for " << waitLimitMs << " ms";
                return false;
            }
            const ssize_t count = ::send(m_socket, data.data() + written, data.size() - written,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                continue;
            }
            if (count <= 0) {
                return false;
            }
            written += static_cast<std::size_t>(count);
        }
        return true;
    }

    int m_socket;
};

} // namespace quorl::test
