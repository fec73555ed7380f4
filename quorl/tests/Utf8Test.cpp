// Texts validated as UTF-8: a fault is logged through the default logger with the path of its
// field, when written (the bytes are written all the same) and when read (the parse fails
// there, keeping what came before it).

#include "WireSupport.h"

#include "quorl/ProtobufLog.h"

#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl {
namespace {

using test::messageOf;

struct Utf8Case {
    std::string path;
    std::string type;
    // The message with the byte FF in the text at `path`, followed on the wire by a record
    // that the failed read no longer reaches.
    std::string text;
    // What the failed read leaves in the message.
    std::string read;
};

const std::vector<Utf8Case> utf8Cases = {
    {"quorl.protobuf.HandshakeMessage.Object.controlsInOrder", "HandshakeMessage.Object",
     "controlsInOrder: \"ok\" controlsInOrder: \"\\377\" jointSensors: RPY",
     "controlsInOrder: \"ok\" controlsInOrder: \"\\377\""},
    {"quorl.protobuf.HandshakeMessage.Object.jointSensorsInOrder", "HandshakeMessage.Object",
     "jointSensorsInOrder: \"a\\377\" controlTypesInOrder: Angle",
     "jointSensorsInOrder: \"a\\377\""},
    {"quorl.protobuf.ErrorMessage.errormessage", "ErrorMessage",
     "messageType: ErrorMessageType errormessage: \"\\377\"",
     "messageType: ErrorMessageType errormessage: \"\\377\""},
    {"quorl.protobuf.HandshakeMessage.ObjectsEntry.key", "HandshakeMessage",
     "messageType: HandshakeMessageType objects { key: \"\\377\" value { } } "
     "simSettings { timeStep: 1 }",
     "messageType: HandshakeMessageType"},
    {"quorl.protobuf.HandshakeMessage.Object.ControlEventsEntry.key", "HandshakeMessage.Object",
     "controlEvents { key: \"\\377\" value: Activated } objectSensors: RPY", ""},
    {"quorl.protobuf.HandshakeMessage.Object.SensorsEntry.key", "HandshakeMessage.Object",
     "jointSensors: Angle sensors { key: \"\\377\" value { } } objectSensors: RPY",
     "jointSensors: Angle"},
    {"quorl.protobuf.ControlMessage.ObjectsEntry.key", "ControlMessage",
     "messageType: ControlMessageType objects { key: \"\\377\" value { angles: 1 } }",
     "messageType: ControlMessageType"},
    {"quorl.protobuf.ControlMessage.Object.ControlEventsEntry.key", "ControlMessage.Object",
     "angles: 1 controlEvents { key: \"\\377\" value: true } values: 2", "angles: 1"},
    {"quorl.protobuf.SensorMessage.ObjectsEntry.key", "SensorMessage",
     "messageType: SensorMessageType objects { key: \"\\377\" value { } } "
     "simVars { simulatedTime: 1 }",
     "messageType: SensorMessageType"},
    {"quorl.protobuf.SensorMessage.Object.SensorsEntry.key", "SensorMessage.Object",
     "angleSensors: 1 sensors { key: \"\\377\" value { } }", "angleSensors: 1"},
};

bool loggedWith(const velmora::log::LogCapture& log, const std::string& path,
                const std::string& when)
{
    for (const std::string& line : log.texts(spdlog::level::err)) {
        if (line.find("'" + path + "'") != std::string::npos &&
            line.find(when) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(Utf8Test, anInvalidTextIsLoggedWithItsPathAndWrittenAllTheSame)
{
    routeProtobufLog();
    for (const Utf8Case& c : utf8Cases) {
        SCOPED_TRACE(c.path);
        velmora::log::LogCapture log(spdlog::level::err);
        const std::string frame = messageOf(c.type, c.text)->SerializeAsString();
        EXPECT_TRUE(loggedWith(log, c.path, "serializing"));
        EXPECT_NE(frame.find('\xFF'), std::string::npos);
        EXPECT_FALSE(loggedWith(log, c.path, "parsing"));
    }
}

TEST(Utf8Test, anInvalidTextEndsTheReadThereAndIsLoggedWithItsPath)
{
    routeProtobufLog();
    for (const Utf8Case& c : utf8Cases) {
        SCOPED_TRACE(c.path);
        const std::string frame = messageOf(c.type, c.text)->SerializeAsString();
        velmora::log::LogCapture log(spdlog::level::err);
        auto read = messageOf(c.type);
        EXPECT_FALSE(read->ParseFromString(frame));
        EXPECT_EQ(read->ShortDebugString(), c.read);
        EXPECT_TRUE(loggedWith(log, c.path, "parsing"));
    }
}

} // namespace
} // namespace quorl
