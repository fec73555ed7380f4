// How the messages are written and read: golden frames, the reading of frames that other
// writers may send (unpacked lists, repeated keys and members, unknown fields, undeclared enum
// values), and the merge rules.

#include "WireSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl {
namespace {

using test::bytes;
using test::hex;
using test::messageOf;

// The eight bytes of the doubles used below, little endian.
const std::string one = "00 00 00 00 00 00 F0 3F";
// Doubles travel as fixed eight-byte records, low byte first. 2.0 has no fraction bits, so only
// its exponent shows, in the last byte.
const std::string two = "00 00 00 00 00 00 00 40";
const std::string three = "00 00 00 00 00 00 08 40";

// One case of the writing test. type is the schema name that messageOf completes with its package,
// text is the protobuf text form, and frame is the expected hex exactly as hex() prints it: upper
// case, one space between bytes, empty for a message that writes nothing.
struct WrittenCase {
    const char* what;
    std::string type;
    std::string text;
    std::string frame;
};

// Each message written as its golden frame, and read back from it as the same message.
TEST(WireFormatTest, messagesWriteTheirGoldenFramesAndReadBackFromThem)
{
    // In a record's first byte the field number stands above the three bits of the wire type. In
    // the last case 08 is field 1 as a varint and 12 is field 2 with a length, here 16 hex or 22
    // bytes: 3 for the key, 2 for the value's tag and length, 17 for the value. Inside the value
    // field 4 comes before field 5, although the text names values first. No map here has more
    // than one entry, because serialization does not promise an order of map entries.
    const std::vector<WrittenCase> cases = {
        {"a reset message is its type record alone", "ResetMessage",
         "messageType: ResetMessageType", "08 04"},
        {"a sensor request likewise", "SensorRequestMessage",
         "messageType: SensorRequestMessageType", "08 06"},
        {"a handshake init message has no type record, type 0 being the default",
         "HandshakeInitMessage", "version: CURRENT_VERSION", "10 01"},
        {"an error message's error, 0, is not written", "ErrorMessage",
         "messageType: ErrorMessageType error: VersionNotSupported errormessage: \"abc\"",
         "08 05 1A 03 61 62 63"},
        {"a oneof member is written whatever its value", "SensorMessage.Sensor", "activated: false",
         "30 00"},
        {"a oneof member of value 0.0 likewise", "SensorMessage.Sensor", "angle: 0",
         "09 00 00 00 00 00 00 00 00"},
        {"a sensor without a member writes nothing", "SensorMessage.Sensor", "", ""},
        {"repeated doubles are packed", "ControlMessage.Object", "angles: 1", "0A 08 " + one},
        {"several of them in one record", "ControlMessage.Object",
         "angularVelocities: 1 angularVelocities: 2", "12 10 " + one + " " + two},
        {"an empty list writes nothing", "SensorMessage.Vec3", "", ""},
        {"a double of -0.0 is written", "HandshakeMessage.SimulationSettings", "timeStep: -0",
         "09 00 00 00 00 00 00 00 80"},
        {"a double of +0.0 is not", "HandshakeMessage.SimulationSettings", "timeStep: 0", ""},
        {"a present sub-message is written, empty too", "HandshakeMessage", "simSettings { }",
         "2A 00"},
        {"simVars likewise", "SensorMessage", "messageType: SensorMessageType simVars { }",
         "08 03 22 00"},
        {"fields in number order, not in declared order; map entries with key and value; "
         "packed enums; repeated strings one record each",
         "HandshakeMessage.Object",
         "controlsInOrder: \"a\" controlTypesInOrder: Torque1D jointSensorsInOrder: \"j\" "
         "jointSensors: RPY controlEvents { key: \"e\" value: Activated } "
         "sensors { key: \"s\" value { types: Position } } objectSensors: Multiple",
         "0A 01 61 12 01 04 1A 05 0A 01 65 10 05 22 08 0A 01 73 12 03 0A 01 03 32 01 0F "
         "3A 01 6A 42 01 02"},
        {"a map entry writes an empty key and a false value", "ControlMessage.Object",
         "controlEvents { key: \"\" value: false }", "22 04 0A 00 10 00"},
        {"a sensor's vector in its oneof", "SensorMessage.Sensor",
         "velocity3d { arr: 1 arr: 2 arr: 3 }", "62 1A 0A 18 " + one + " " + two + " " + three},
        {"a whole control message", "ControlMessage",
         "messageType: ControlMessageType objects { key: \"r\" value { values: 2 "
         "controlEvents { key: \"e\" value: true } } }",
         "08 02 12 16 0A 01 72 12 11 22 05 0A 01 65 10 01 2A 08 " + two},
    };
    for (const WrittenCase& c : cases) {
        // The trace lasts for one turn of the loop, so a failure below is reported with the
        // description of its own case.
        SCOPED_TRACE(c.what);
        const auto message = messageOf(c.type, c.text);
        // The comparison is made on hex text rather than raw bytes, so that a failure prints both
        // frames readably.
        EXPECT_EQ(hex(message->SerializeAsString()), c.frame);
        auto read = messageOf(c.type);
        // A frame that cannot be parsed ends the whole test here, since the comparison after it
        // would mean nothing. A mismatch in the EXPECT lines lets the remaining cases run.
        ASSERT_TRUE(read->ParseFromString(bytes(c.frame)));
        // Text forms are compared because the two messages are known only through the base class
        // Message, which has no equality operator.
        EXPECT_EQ(read->ShortDebugString(), message->ShortDebugString());
    }
}

// One case of the reading test. text is the complete expected print of the message, in which
// unknown fields appear under their number instead of a name.
struct ReadCase {
    const char* what;
    std::string type;
    std::string frame;
    std::string text;
    // The frame the message read writes again, when not the frame read.
    std::string written = "as read";
};

// Each frame is checked twice: by the text of what was read, and by the frame written again from
// it. The second check shows which input forms are normalized and whether unknown fields and
// undeclared enum values survive a round trip.
TEST(WireFormatTest, framesOfOtherWritersReadAsTheRulesSay)
{
    // An enum is sign-extended to 64 bits before it is written, so -1 needs ten varint bytes: nine
    // of FF carry 63 one bits and the final 01 carries the last. In the case of the repeated map
    // key the two values set different fields, angles and torques; a merge would keep both, so
    // finding torques alone proves the replacement. Cases without a fifth member expect their own
    // frame back.
    const std::vector<ReadCase> cases = {
        {"a zero-length frame is a header of type 0", "Message", "", ""},
        {"and a handshake init message of version UNDEFINED", "HandshakeInitMessage", "", ""},
        {"one record per value reads as the packed list", "ControlMessage.Object", "09 " + one,
         "angles: 1", "0A 08 " + one},
        {"packed and unpacked records append in arrival order", "ControlMessage.Object",
         "0A 08 " + one + " 09 " + two + " 0A 08 " + three, "angles: 1 angles: 2 angles: 3",
         "0A 18 " + one + " " + two + " " + three},
        {"an enum of -1 is ten varint bytes and reads back as -1", "HandshakeMessage",
         "18 FF FF FF FF FF FF FF FF FF 01", "controlType: -1"},
        {"an undeclared enum value survives", "HandshakeMessage", "18 14", "controlType: 20"},
        {"an undeclared message type survives", "Message", "08 07", "messageType: 7"},
        {"an undeclared value in a repeated enum survives", "HandshakeMessage.Sensors",
         "0A 02 14 03", "types: 20 types: Position"},
        {"a control message read as the header keeps its objects as unknown fields", "Message",
         "08 02 12 05 0A 01 72 12 00", "messageType: ControlMessageType 2 { 1: \"r\" 2: \"\" }"},
        {"a handshake init message read as the header puts its version into id", "Message", "10 01",
         "id: 1"},
        {"an error message read as the header: error is id, the text an unknown field", "Message",
         "08 05 1A 01 61", "messageType: ErrorMessageType 3: \"a\""},
        {"a declared number with another wire type is an unknown field", "Message", "0A 00",
         "1: \"\""},
        {"a map key twice leaves the later value, replaced rather than merged", "ControlMessage",
         "12 0F 0A 01 61 12 0A 0A 08 " + one + " 12 0F 0A 01 61 12 0A 1A 08 " + two,
         "objects { key: \"a\" value { torques: 2 } }", "12 0F 0A 01 61 12 0A 1A 08 " + two},
        {"two records of different members leave the later member", "SensorMessage.Sensor",
         "09 " + one + " 30 01", "activated: true", "30 01"},
        {"a vector member held is discarded by another member", "SensorMessage.Sensor",
         "22 0A 0A 08 " + one + " 09 " + two, "angle: 2", "09 " + two},
        {"a further record of the vector member held merges into it", "SensorMessage.Sensor",
         "22 0A 0A 08 " + one + " 22 0A 0A 08 " + two, "position { arr: 1 arr: 2 }",
         "22 12 0A 10 " + one + " " + two},
        {"field 11 of a sensor is no member: an unknown field beside the member",
         "SensorMessage.Sensor", "09 " + one + " 58 05", "angle: 1 11: 5"},
        {"a map entry without key stands under the empty key", "ControlMessage.Object",
         "22 02 10 01", "controlEvents { key: \"\" value: true }", "22 04 0A 00 10 01"},
        {"a map entry without value takes the default", "ControlMessage.Object", "22 03 0A 01 65",
         "controlEvents { key: \"e\" value: false }", "22 05 0A 01 65 10 00"},
        {"other records inside a map entry are dropped", "ControlMessage.Object",
         "22 07 0A 01 65 10 01 18 07", "controlEvents { key: \"e\" value: true }",
         "22 05 0A 01 65 10 01"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = messageOf(c.type);
        ASSERT_TRUE(read->ParseFromString(bytes(c.frame)));
        EXPECT_EQ(read->ShortDebugString(), c.text);
        // The default text of written can't be mistaken for a frame, as it is not hex. An empty
        // written would therefore still be a real expectation, namely that nothing is written.
        EXPECT_EQ(hex(read->SerializeAsString()), c.written == "as read" ? c.frame : c.written);
    }
}

// One case of the merge test: source is merged into target, both given as text of the same type,
// and merged is the expected print of target afterwards.
struct MergeCase {
    const char* what;
    std::string type;
    std::string target;
    std::string source;
    std::string merged;
};

// Merging is tested on messages in memory, without a frame between them. It should agree with
// reading two records in a row: lists append, map values are replaced, and vector members of a
// oneof merge only with the same member.
TEST(WireFormatTest, mergingFollowsTheFieldRules)
{
    // The expected text follows the printer's order, not that of the input: fields by number, map
    // entries by key. So version comes before controlType in the second case although the target
    // names it last. That case also shows that a source field holding zero, here Angle, can't
    // reset the target, because a zero scalar is indistinguishable from an unset one.
    const std::vector<MergeCase> cases = {
        {"non-zero scalars and non-empty strings overwrite", "ErrorMessage",
         "messageType: ErrorMessageType errormessage: \"old\"", "errormessage: \"new\"",
         "messageType: ErrorMessageType errormessage: \"new\""},
        {"zero scalars and empty strings do not", "HandshakeMessage",
         "controlType: Torque1D version: CURRENT_VERSION", "controlType: Angle",
         "version: CURRENT_VERSION controlType: Torque1D"},
        {"present sub-messages merge, an empty one changing nothing", "HandshakeMessage",
         "simSettings { timeStep: 1 }", "simSettings { }", "simSettings { timeStep: 1 }"},
        {"repeated fields append", "ControlMessage.Object", "angles: 1", "angles: 2",
         "angles: 1 angles: 2"},
        {"a map value under an existing key is replaced", "ControlMessage",
         "objects { key: \"a\" value { angles: 1 } } objects { key: \"b\" value { } }",
         "objects { key: \"a\" value { torques: 2 } }",
         "objects { key: \"a\" value { torques: 2 } } objects { key: \"b\" value { } }"},
        {"the source's oneof member replaces the target's", "SensorMessage.Sensor",
         "position { arr: 1 }", "activated: false", "activated: false"},
        {"a vector member merges with the same member", "SensorMessage.Sensor",
         "position { arr: 1 }", "position { arr: 2 }", "position { arr: 1 arr: 2 }"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = messageOf(c.type, c.target);
        // Both messages must have the same type, hence the shared c.type. The source is a
        // temporary that is gone after this statement, so the print below also depends on the
        // target holding its own copies.
        target->MergeFrom(*messageOf(c.type, c.source));
        EXPECT_EQ(target->ShortDebugString(), c.merged);
    }
}

} // namespace
} // namespace quorl
