#pragma once

// What the remote-control tests share: the scripted server of the testing library (no network),
// input listeners that record their callbacks or step as the viewer does, an adapter that keeps
// its input listener, control messages written in the protobuf text form, and replies read back.

#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/QuorlAdapter.h"
#include "kvovelmora/QuorlInputListener.h"

#include "SignalSupport.h"
#include "WireSupport.h"
#include "kvovelmora/testing/ScriptedServer.h"
#include "kvovelmora/testing/ViewedLink.h"
#include "quorl/MessageFromBytes.h"
#include "quorl/Server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kvovelmora::test {

using kvovelmora::testing::ScriptedServer;

// An input listener that notes each callback by name, in order.
class RecordingListener : public QuorlInputListener {
public:
    using QuorlInputListener::QuorlInputListener;

    void autostepOffCallback() override { calls.push_back("autostepOff"); }
    void autostepOnCallback() override { calls.push_back("autostepOn"); }
    void stopApplicationCallback() override { calls.push_back("stopApplication"); }
    void resetCallback() override { calls.push_back("reset"); }

    std::vector<std::string> calls;
};

using kvovelmora::testing::SteppingListener;
using kvovelmora::testing::ViewedAdapter;

// An output-signal listener that notes the times its `post` runs. By default it is on an
// assembly that holds nothing but the power line, so it serves no outputs and fills no queue.
class CountingListener : public OutputSignalListener {
public:
    explicit CountingListener(kvoSDK::AssemblyRef assembly = HandBuiltEngine("Scene").assembly,
                              const std::shared_ptr<velmora::Core::Object>& scene = nullptr,
                              std::shared_ptr<OutputSignalQueue> queue = nullptr)
        : OutputSignalListener(assembly.get(), scene, std::move(queue))
    {}
    void post(const kvo::TimeStamp& time) override
    {
        times.push_back(time);
        OutputSignalListener::post(time);
    }
    std::vector<double> times;
};

// Runs frames until the listener handled a request, bounded by the wait limit: false when none
// came. Each frame steps the simulation (when given) while the listener lets it, as the viewer
// does.
inline bool handled(QuorlInputListener& listener, double time,
                    kvoSDK::Simulation* simulation = nullptr)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        auto* viewed = dynamic_cast<SteppingListener*>(&listener);
        const bool got =
            simulation && viewed ? viewed->frame(*simulation) : listener.preFrame(time);
        if (got) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A control message from its text form, as a frame and as the decoder's wrapper.
inline std::string controlFrame(const std::string& text)
{
    return quorl::test::messageOf("ControlMessage", "messageType: ControlMessageType " + text)
        ->SerializeAsString();
}
inline std::unique_ptr<quorl::ControlMessage> controlMessage(const std::string& text)
{
    auto message = quorl::messageFromBytes(controlFrame(text));
    return std::unique_ptr<quorl::ControlMessage>(
        dynamic_cast<quorl::ControlMessage*>(message.release()));
}

// The handshake's warning for the Boolean target `hold` of an arm of the two-arm fixture.
inline std::string unsupportedHold(const std::string& arm)
{
    return "Unsupported Quorl control type for target Scene." + arm +
           ".hold. Quorl communication will not work properly!";
}

// A reply frame read as the common header: its type.
inline quorl::protobuf::MessageType replyType(const std::string& reply)
{
    quorl::protobuf::Message header;
    EXPECT_TRUE(header.ParseFromString(reply));
    return header.messagetype();
}

// The text of an error reply; empty for a reply of another type.
inline std::string errorText(const std::string& reply)
{
    quorl::protobuf::ErrorMessage error;
    if (replyType(reply) != quorl::protobuf::ErrorMessageType || !error.ParseFromString(reply)) {
        return {};
    }
    return error.errormessage();
}

} // namespace kvovelmora::test
