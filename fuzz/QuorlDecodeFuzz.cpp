// Feeds arbitrary bytes, as one received frame, to the remote-control messaging library's
// decoder (messageFromBytes), then asks the message it makes everything it answers:
// isWellFormed, debugString, messageType and serializeToBytes; a control message every accessor
// for each robot and event name it holds and for one robot and event it lacks.
//
// Besides crashes, hangs, leaks and sanitizer reports, it aborts when the decoder raises other
// than for a type outside 0 to 6 or a frame that would decode into too many parts, when a
// well-formed message does not decode from its own bytes
// again as the same type and well formed, and when the control accessors disagree with the
// message's content.

#include "quorl/MessageFromBytes.h"
#include "quorl/Messages.h"

#include "velmora/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* fault, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n", fault, detail.c_str());
    std::abort();
}

// A name the map does not hold.
template <typename Map>
std::string absentFrom(const Map& map)
{
    std::string name = "absent";
    while (map.contains(name)) {
        name += "_";
    }
    return name;
}

void expectRobot(const quorl::ControlMessage& message, const std::string& name,
                 const quorl::protobuf::ControlMessage_Object* content)
{
    const auto same = [](const std::vector<double>& read,
                         const google::protobuf::RepeatedField<double>* held) {
        if (!held) {
            return read.empty();
        }
        if (read.size() != static_cast<std::size_t>(held->size())) {
            return false;
        }
        for (int i = 0; i < held->size(); ++i) {
            // Compared bit for bit: NaN values must come through as well.
            if (std::memcmp(&read[static_cast<std::size_t>(i)], &held->Get(i), sizeof(double))) {
                return false;
            }
        }
        return true;
    };
    if (message.hasObject(name) != (content != nullptr) ||
        !same(message.angles(name), content ? &content->angles() : nullptr) ||
        !same(message.angularVelocities(name), content ? &content->angularvelocities() : nullptr) ||
        !same(message.torques(name), content ? &content->torques() : nullptr) ||
        !same(message.values(name), content ? &content->values() : nullptr)) {
        fail("the accessors disagree with the robot's lists", name);
    }
    if (!content) {
        if (message.hasControlEvent(name, "") || message.controlEvent(name, "")) {
            fail("an absent robot has an event", name);
        }
        return;
    }
    for (const auto& [event, value] : content->controlevents()) {
        if (!message.hasControlEvent(name, event) || message.controlEvent(name, event) != value) {
            fail("the accessors disagree with the robot's event", name + " " + event);
        }
    }
    const std::string absentEvent = absentFrom(content->controlevents());
    if (message.hasControlEvent(name, absentEvent) || message.controlEvent(name, absentEvent)) {
        fail("an absent event is present", name + " " + absentEvent);
    }
}

void askControlMessage(const quorl::ControlMessage& message)
{
    // The content, read back from the message's own bytes (parsing never fails on them: a
    // message that failed to parse holds no more than its bytes say).
    quorl::protobuf::ControlMessage content;
    content.ParseFromString(message.serializeToBytes());
    for (const auto& [name, robot] : content.objects()) {
        expectRobot(message, name, &robot);
    }
    expectRobot(message, absentFrom(content.objects()), nullptr);
}

} // namespace

// AddressSanitizer keeps the stack of every allocation, each distinct one for good. It takes
// them by frame pointers, which the system's protobuf library does not keep: past the
// allocation's caller the frames it finds there are whatever the stack holds, so nearly every
// allocation of a parse left a stack of its own, and the target grew by 300 MB every million
// runs with a live heap of 32 MB. The allocation's caller alone stays in reports. Freed blocks
// wait in a quarantine, 256 MB by default, to catch late uses; a run frees far less than the
// quarantine below, so a use of a block freed within the run is still caught.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=2:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Invalid UTF-8 is logged at every frame that holds it.
    velmora::log::setLevel("off");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string frame(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<quorl::Message> message;
    try {
        message = quorl::messageFromBytes(frame);
    } catch (const std::runtime_error& error) {
        const std::string_view text = error.what();
        if (text.starts_with("Serializing not implemented for: ") ||
            text.ends_with(" parts - not decoded")) {
            return 0;
        }
        throw;
    }
    if (!message) {
        fail("no message", std::to_string(size) + " bytes");
    }
    const bool wellFormed = message->isWellFormed();
    const auto type = message->messageType();
    const std::string text = message->debugString();
    const std::string bytes = message->serializeToBytes();
    if (const auto* control = dynamic_cast<const quorl::ControlMessage*>(message.get())) {
        askControlMessage(*control);
    }
    if (wellFormed) {
        const auto again = quorl::messageFromBytes(bytes);
        if (again->messageType() != type || !again->isWellFormed() ||
            again->debugString() != text) {
            fail("a well-formed message reads otherwise from its own bytes", text);
        }
    }
    return 0;
}
