// The C++ side of the interoperability test with the Python module Messaging_pb2:
//
//   quorl_interop_frames write DIR        writes frames built by the builders into DIR
//   quorl_interop_frames echo IN OUT      decodes every frame of IN with messageFromBytes,
//                                         writes its serialization under the same name into OUT
//                                         and prints one JSON line per frame: its name, type,
//                                         whether it was well formed and, for a control message,
//                                         what the accessors answer for the robots "arm" and
//                                         "absent" and the event "grip".

#include "quorl/ErrorMessageBuilder.h"
#include "quorl/HandshakeMessageBuilder.h"
#include "quorl/MessageFromBytes.h"
#include "quorl/ResetMessageBuilder.h"
#include "quorl/SensorMessageBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quorl;
namespace fs = std::filesystem;

// Binary mode keeps the frame's bytes unchanged where text mode would translate line ends. The
// stream is a temporary, so the file is flushed and closed when the statement ends.
void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Stream buffer iterators read raw bytes; formatted extraction would skip those that look like
// white space. An empty file gives an empty string, which messageFromBytes decodes as a
// HandshakeInitMessage.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In each chain the builder is a temporary that lives until the semicolon, and the chained calls
// return references to it. Splitting such a chain into statements without first keeping the
// pointer in a variable would leave those references dangling.
void writeBuiltFrames(const fs::path& folder)
{
    writeFile(folder / "handshake.bin",
              HandshakeMessageBuilder::builder()
                  ->withControlType(protobuf::AngularVelocity1D)
                  .withSimulationSettings(0.01)
                  .object("left")
                  .controlsInOrder({"left.shoulder", "left.elbow"})
                  .controlTypesInOrder({protobuf::AngularVelocity1D, protobuf::AngularVelocity1D})
                  .jointSensorsInOrder({"left.shoulder_angle", "left.elbow_angle"})
                  .jointSensors({protobuf::Angle, protobuf::Angle})
                  .objectSensors({protobuf::Position})
                  .controlEvent("hold", protobuf::Activated)
                  .sensor("camera")
                  .types({protobuf::Position, protobuf::RPY})
                  .object("right")
                  .controlsInOrder({"right.shoulder"})
                  .controlTypesInOrder({protobuf::Torque1D})
                  .build()
                  ->serializeToBytes());

    // Kept in a variable because the chain below ends in an interface that has no
    // withSimulatedTime; the time is set through this pointer afterwards. The -0.0 reading differs
    // from 0.0 only in its sign bit, so it shows whether the double's bits survive.
    auto sensors = SensorMessageBuilder::builder();
    sensors->object("left")
        .angleSensors({0.5, -0.25})
        .angularVelocitySensors({1.0, 2.0})
        .torqueSensors({-3.0})
        .position(1, 2, 3)
        .rpy(0.1, 0.2, 0.3)
        .sensor("camera")
        .angle(0.75)
        .activated(false)
        .velocity3d(4, 5, 6)
        .object("right")
        .angleSensors({-0.0});
    // The time has to be set before build, which moves the message out and makes any later call on
    // the builder throw.
    writeFile(folder / "sensor.bin", sensors->withSimulatedTime(1.5).build()->serializeToBytes());

    writeFile(folder / "reset.bin", ResetMessageBuilder::builder()->build()->serializeToBytes());
    // Text beyond ASCII makes byte and character counts differ: in UTF-8 the ü and the ß take two
    // bytes each, so these 22 characters are 24 bytes.
    writeFile(folder / "error.bin", ErrorMessageBuilder::builder()
                                        ->withErrorMessage("Grüße: not implemented")
                                        .build()
                                        ->serializeToBytes());
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The separator goes before every element but the first, so {0.5, -0.25} gives [0.5, -0.25] and an
// empty vector gives [].
std::string list(const std::vector<double>& values)
{
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i ? ", " : "") + number(values[i]);
    }
    return text + "]";
}

std::string boolean(bool value)
{
    return value ? "true" : "false";
}

// Builds one JSON member keyed by the robot's name, which is inserted as it stands and so must
// need no escaping. Reporting hasGrip beside grip tells an event stored as false (true, false)
// from a missing one (false, false).
std::string accessors(const ControlMessage& message, const std::string& robot)
{
    return "\"" + robot + "\": {\"hasObject\": " + boolean(message.hasObject(robot)) +
           ", \"angles\": " + list(message.angles(robot)) +
           ", \"angularVelocities\": " + list(message.angularVelocities(robot)) +
           ", \"torques\": " + list(message.torques(robot)) +
           ", \"values\": " + list(message.values(robot)) +
           ", \"hasGrip\": " + boolean(message.hasControlEvent(robot, "grip")) +
           ", \"grip\": " + boolean(message.controlEvent(robot, "grip")) + "}";
}

int echo(const fs::path& in, const fs::path& out)
{
    std::vector<fs::path> frames;
    for (const auto& entry : fs::directory_iterator(in)) {
        frames.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting the paths makes the printed lines come
    // out in the same order on each run.
    std::sort(frames.begin(), frames.end());
    for (const fs::path& frame : frames) {
        // A malformed frame is echoed too: the file written then holds the serialization of what
        // the parse had read, and wellFormed is printed as false.
        const auto message = messageFromBytes(readFile(frame));
        writeFile(out / frame.filename(), message->serializeToBytes());
        std::cout << "{\"name\": \"" << frame.filename().string()
                  << "\", \"type\": " << message->messageType()
                  << ", \"wellFormed\": " << boolean(message->isWellFormed());
        // The cast gives null for the other six kinds, whose lines therefore have no control
        // member.
        if (const auto* control = dynamic_cast<const ControlMessage*>(message.get())) {
            std::cout << ", \"control\": {" << accessors(*control, "arm") << ", "
                      << accessors(*control, "absent") << "}";
        }
        std::cout << "}\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program name is left out, so the sizes tested below count the command word and its
    // folders: two for write, three for echo.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "write") {
        writeBuiltFrames(arguments[1]);
        return 0;
    }
    if (arguments.size() == 3 && arguments[0] == "echo") {
        return echo(arguments[1], arguments[2]);
    }
    std::cerr << "usage: quorl_interop_frames write DIR | echo IN OUT\n";
    return 2;
}
