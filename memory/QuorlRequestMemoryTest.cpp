// What one request costs the remote-control link's server. Decoding one frame: a frame of up to
// the frame limit holds at most 3 bytes of heap per byte of the frame while it is decoded and
// kept, whatever it holds, since a frame that would decode into more parts than the decoder
// allows is refused before anything is decoded. Reading one request: ZeroMQ takes in every frame
// of a request before the server sees it, so a request of n frames holds about n times their
// size until it is read (measured as the process's peak resident size); a routing envelope of a
// million parts costs what ZeroMQ keeps of it, the server keeping at most 32 parts.

#include "HeapPeak.h"

#include "LoopbackSupport.h"
#include "quorl/MessageFromBytes.h"
#include "quorl/Server.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t mebibyte = std::size_t{1} << 20;
constexpr std::size_t frameSize = 15 * mebibyte;

std::string varint(std::uint64_t value)
{
    std::string bytes;
    for (; value >= 0x80; value >>= 7) {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
    }
    return bytes + static_cast<char>(value);
}

std::string field(int number, const std::string& content)
{
    return static_cast<char>(number << 3 | 2) + varint(content.size()) + content;
}

// The header of the type followed by copies of `piece` up to `size` bytes.
std::string filled(char type, const std::string& piece, std::size_t size)
{
    std::string frame{'\x08', type};
    while (frame.size() + piece.size() <= size) {
        frame += piece;
    }
    return frame;
}

// A control message of as many robots of distinct names as fill `size` bytes.
std::string distinctRobots(std::size_t size)
{
    std::string frame{'\x08', '\x02'};
    for (std::size_t robot = 0; frame.size() < size - 32; ++robot) {
        frame += field(2, field(1, std::to_string(robot)) + field(2, ""));
    }
    return frame;
}

struct DecodeCase {
    const char* what;
    std::string frame;
    bool refused;
};

TEST(QuorlRequestMemoryTest, DecodingOneFrameHoldsAtMostThreeBytesPerByteOfIt)
{
    const std::vector<DecodeCase> cases = {
        {"a control message of distinct robots", distinctRobots(frameSize), true},
        {"unknown varints", filled('\x04', "\x28\x01", frameSize), true},
        {"unknown texts", filled('\x06', "\x2A\x00", frameSize), true},
        {"unknown fields of an undeclared type", filled('\x09', "\x18\x01", frameSize), true},
        {"65,536 unknown texts",
         filled('\x06', field(5, std::string(frameSize / 65536 - 3, 'x')), frameSize), false},
        {"one error text", std::string{'\x08', '\x05'} + field(3, std::string(frameSize, 'a')),
         false},
        {"a robot's values, packed",
         std::string{'\x08', '\x02'} +
             field(2, field(1, "r") + field(2, field(5, std::string(frameSize, '\0')))),
         false},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = velmora::Testing::heapInUse();
        velmora::Testing::resetHeapPeak();
        bool refused = false;
        std::unique_ptr<quorl::Message> message;
        try {
            message = quorl::messageFromBytes(c.frame);
        } catch (const std::runtime_error&) {
            refused = true;
        }
        const std::size_t held = velmora::Testing::heapPeak() - before;
        message.reset();
        std::cout << c.what << ": " << c.frame.size() << " bytes, held " << held << " bytes"
                  << (refused ? ", refused" : "") << "\n";
        EXPECT_EQ(refused, c.refused);
        EXPECT_LE(held, 3 * c.frame.size());
    }
}

// A value of the process's status in bytes: its resident size "VmRSS", its peak "VmHWM".
std::size_t statusValue(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stoull(line.substr(key.size() + 1)) * 1024;
        }
    }
    return 0;
}

// Sends a request, reads and answers it, and answers how far the peak resident size of the
// process grew meanwhile.
std::size_t residentGrowthOf(quorl::Server& server, const std::function<void()>& send)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = statusValue("VmRSS");
    send();
    try {
        if (quorl::test::receiveWithin(server)) {
            server.sendBytes("");
        }
    } catch (const std::runtime_error&) {
        server.sendBytes("");
    }
    return statusValue("VmHWM") - before;
}

TEST(QuorlRequestMemoryTest, ARequestHoldsItsFramesUntilReadAndAnEnvelopeWhatZeroMQKeeps)
{
    const int port = quorl::test::freePort();
    quorl::Server server;
    server.bind(quorl::test::tcpEndpoint(port));
    const std::string body(frameSize, 'x');
    std::string longFrame(1, '\x03');
    for (int shift = 56; shift >= 0; shift -= 8) {
        longFrame += static_cast<char>((frameSize >> shift) & 0xFF);
    }

    constexpr int frames = 8;
    quorl::test::RawRequester many(port, 0);
    const std::size_t framesHeld = residentGrowthOf(server, [&] {
        ASSERT_TRUE(many.sendFramed(std::string("\x01\x00", 2)));
        for (int frame = 0; frame < frames; ++frame) {
            std::string head = longFrame;
            head[0] = frame + 1 < frames ? '\x03' : '\x02';
            ASSERT_TRUE(many.sendFramed(head));
            ASSERT_TRUE(many.sendFramed(body));
        }
    });
    std::cout << frames << " frames of " << frameSize << " bytes: resident size grew by "
              << framesHeld << " bytes\n";
    EXPECT_LE(framesHeld, 2 * frames * frameSize);

    constexpr std::size_t parts = 1000000;
    std::string envelope;
    for (std::size_t part = 0; part < parts; ++part) {
        envelope += std::string("\x01\x03hop", 5);
    }
    envelope += std::string("\x01\x00\x00\x02\x08\x06", 6);
    quorl::test::RawRequester deep(port, 0);
    const std::size_t envelopeHeld =
        residentGrowthOf(server, [&] { ASSERT_TRUE(deep.sendFramed(envelope)); });
    std::cout << "an envelope of " << parts << " parts: resident size grew by " << envelopeHeld
              << " bytes\n";
    EXPECT_LE(envelopeHeld, 128 * parts);
}

} // namespace
