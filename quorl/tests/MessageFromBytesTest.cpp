// The frame decoder: the wrapper of the type a frame names, what it reports of malformed
// frames, the types it refuses; and the read accessors of a control message.

#include "WireSupport.h"

#include "quorl/MessageFromBytes.h"
#include "quorl/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace quorl {
namespace {

using test::bytes;
using test::hex;

// Feeds wire frames to messageFromBytes and checks the four ways a frame can end: a wrapper of the
// named type, a wrapper marked ill-formed, a throw for an undeclared type, and a throw for a frame
// of too many parts. The tests are tables of cases walked in a loop, with SCOPED_TRACE naming the
// row that fails. Short frames are written as hex text, while small helpers build those too deep
// or too long to write out. The last two tests read a ControlMessage through its accessors, first
// built from protobuf text and then decoded from bytes.
struct DecodedCase {
    const char* what;
    std::string frame;
    protobuf::MessageType type;
    const std::type_info& wrapper;
    std::string debugString;
};

// Comparing the re-serialized bytes works because the frames are written as the runtime writes
// them: fields in ascending number and zero values left out. A row that spelled out type 0 as "08
// 00" would decode but come back without those two bytes.
TEST(MessageFromBytesTest, eachTypeGetsItsWrapperHoldingTheWholeFrame)
{
    // The control message reads as follows: 08 02 is field 1 with type 2, 12 05 opens field 2 with
    // five bytes, 0A 01 72 is the map key "r", and 12 00 is an empty value. The first two rows
    // carry no field 1, so their type is the proto3 default of 0.
    const std::vector<DecodedCase> cases = {
        {"a zero-length frame", "", protobuf::HandshakeInitMessageType,
         typeid(HandshakeInitMessage), ""},
        {"a handshake init with its version", "10 01", protobuf::HandshakeInitMessageType,
         typeid(HandshakeInitMessage), "version: CURRENT_VERSION\n"},
        {"a handshake", "08 01 18 03", protobuf::HandshakeMessageType, typeid(HandshakeMessage),
         "messageType: HandshakeMessageType\ncontrolType: Position\n"},
        {"a control message", "08 02 12 05 0A 01 72 12 00", protobuf::ControlMessageType,
         typeid(ControlMessage),
         "messageType: ControlMessageType\nobjects {\n  key: \"r\"\n  value {\n  }\n}\n"},
        {"a sensor message", "08 03 22 00", protobuf::SensorMessageType, typeid(SensorMessage),
         "messageType: SensorMessageType\nsimVars {\n}\n"},
        {"a reset message", "08 04", protobuf::ResetMessageType, typeid(ResetMessage),
         "messageType: ResetMessageType\n"},
        {"an error message", "08 05 1A 01 61", protobuf::ErrorMessageType, typeid(ErrorMessage),
         "messageType: ErrorMessageType\nerrormessage: \"a\"\n"},
        {"a sensor request", "08 06", protobuf::SensorRequestMessageType,
         typeid(SensorRequestMessage), "messageType: SensorRequestMessageType\n"},
        {"fields of another type stay as unknown fields", "08 04 1A 01 61",
         protobuf::ResetMessageType, typeid(ResetMessage),
         "messageType: ResetMessageType\n3: \"a\"\n"},
    };
    for (const DecodedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = messageFromBytes(bytes(c.frame));
        ASSERT_NE(message, nullptr);
        // typeid of a reference to a polymorphic object yields its dynamic type; typeid of the
        // pointer itself would not tell the wrappers apart.
        const Message& decoded = *message;
        EXPECT_EQ(typeid(decoded), c.wrapper);
        EXPECT_EQ(message->messageType(), c.type);
        EXPECT_TRUE(message->isWellFormed());
        EXPECT_EQ(message->debugString(), c.debugString);
        EXPECT_EQ(hex(message->serializeToBytes()), c.frame);
    }
}

// The expected text is the header printed in protobuf's text format. An enum value without a name
// prints as its number, and a field the header does not declare prints under its field number, as
// the 3 in the last row does.
TEST(MessageFromBytesTest, aTypeOutsideZeroToSixThrowsWithTheHeadersText)
{
    // Enum values are cut to 32 bits: 80 80 80 80 08 is 8 << 28, or 2147483648, which becomes
    // -2147483648. Negative values take ten bytes on the wire, hence the long form of -1.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"08 07", "messageType: 7\n"},
        {"08 07 10 05", "messageType: 7\nid: 5\n"},
        {"08 FF FF FF FF FF FF FF FF FF 01", "messageType: -1\n"},
        {"08 80 80 80 80 08", "messageType: -2147483648\n"},
        {"08 0F 1A 01 61", "messageType: 15\n3: \"a\"\n"},
    };
    for (const auto& [frame, header] : cases) {
        SCOPED_TRACE(frame);
        try {
            messageFromBytes(bytes(frame));
            // Reached when nothing was thrown; without it a frame that decodes would pass the test
            // unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Serializing not implemented for: " + header);
        }
    }
}

// The bytes are the tags 15 << 3 | 3 (0x7B, start group) and 15 << 3 | 4 (0x7C, end group), so
// nested(2) gives 7B 7B 7C 7C.
std::string nested(int depth)
{
    // Groups of the unknown field 15, one inside the other.
    return std::string(static_cast<std::size_t>(depth), '\x7B') +
           std::string(static_cast<std::size_t>(depth), '\x7C');
}

struct MalformedCase {
    const char* what;
    // Raw bytes, unlike the hex text in DecodedCase, so that the output of nested() can be
    // appended.
    std::string frame;
    // The type the header names, read before the fault or from the part that parses.
    protobuf::MessageType type;
};

// A fault in the encoding does not throw: the caller gets a message whose type can still be read
// and has to ask isWellFormed().
TEST(MessageFromBytesTest, malformedFramesAreDecodedAndMarkedIllFormed)
{
    // In "08 05 1A 05 61" the text announces five bytes and one follows. In the row with 1A 01 FF
    // 1A 01 61 a valid "a" replaces the invalid text, yet the frame stays ill-formed, so a check
    // of the final field value alone would miss it.
    const std::vector<MalformedCase> cases = {
        {"a truncated double", bytes("08 02 11 00 00"), protobuf::ControlMessageType},
        {"a truncated varint", bytes("08 04 10"), protobuf::ResetMessageType},
        {"a length past the frame", bytes("08 05 1A 05 61"), protobuf::ErrorMessageType},
        {"a length past the frame, in a map entry", bytes("08 02 12 05 0A 01 72 12 09"),
         protobuf::ControlMessageType},
        {"a varint over ten bytes", bytes("08 06 10 FF FF FF FF FF FF FF FF FF FF 01"),
         protobuf::SensorRequestMessageType},
        {"a tag of zero", bytes("08 04 00"), protobuf::ResetMessageType},
        {"an end-group tag where a record belongs", bytes("08 04 7C"), protobuf::ResetMessageType},
        {"nesting past the runtime's limit", bytes("08 04") + nested(101),
         protobuf::ResetMessageType},
        {"invalid UTF-8 in a validated text", bytes("08 05 1A 01 FF 1A 01 61"),
         protobuf::ErrorMessageType},
        {"invalid UTF-8 in a map key", bytes("08 03 1A 03 0A 01 FF 22 00"),
         protobuf::SensorMessageType},
        {"invalid UTF-8 in a nested map key", bytes("08 02 12 0A 0A 01 72 12 05 22 03 0A 01 FF"),
         protobuf::ControlMessageType},
        {"a header that breaks off decodes as type 0", bytes("08"),
         protobuf::HandshakeInitMessageType},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = messageFromBytes(c.frame);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->messageType(), c.type);
        EXPECT_FALSE(message->isWellFormed());
    }
    // The runtime's limit itself is no fault.
    EXPECT_TRUE(messageFromBytes(bytes("08 04") + nested(100))->isWellFormed());
}

// A field of the number and wire type 2 holding the bytes.
std::string lengthDelimited(int number, const std::string& content)
{
    // The tag is written as one byte, which holds for numbers up to 15: field 5 gives 0x2A. From
    // 16 on the high bit would be set and a reader would expect a further tag byte.
    std::string field(1, static_cast<char>(number << 3 | 2));
    // Writes the length as a varint, low seven bits first, with the high bit on all bytes but the
    // last: 300 becomes AC 02. The exit test stands inside the loop so that an empty content still
    // gets its length byte 00.
    for (std::size_t size = content.size(); true; size >>= 7) {
        field += static_cast<char>(size < 0x80 ? size : (size & 0x7F) | 0x80);
        if (size < 0x80) {
            break;
        }
    }
    return field + content;
}

// A control message of `robots` robots, each named by its number and without values: three
// parts each (the map entry, its key, its value).
std::string controlOfRobots(int robots)
{
    std::string frame = bytes("08 02");
    // Robot 7 becomes 12 05 0A 01 37 12 00. Naming robots by their number keeps the map keys
    // distinct.
    for (int robot = 0; robot < robots; ++robot) {
        frame +=
            lengthDelimited(2, lengthDelimited(1, std::to_string(robot)) + lengthDelimited(2, ""));
    }
    return frame;
}

// The header followed by `count` copies of a field.
std::string repeated(const std::string& header, const std::string& field, std::size_t count)
{
    // An empty header is allowed and leaves just the copies, which is how the handshake case
    // builds the inside of a nested object.
    std::string frame = bytes(header);
    for (std::size_t i = 0; i < count; ++i) {
        frame += bytes(field);
    }
    return frame;
}

struct CostCase {
    const char* what;
    std::string frame;
    // The type named in the refusal; empty for a frame that is decoded.
    std::string refusedAs;
};

TEST(MessageFromBytesTest, aFrameThatWouldDecodeIntoTooManyPartsIsRefusedBeforeDecoding)
{
    // One past the limit, so that `over` copies are refused and `over - 1` copies, exactly the
    // limit, are decoded.
    const std::size_t over = maxDecodedParts + 1;
    // Eight MiB of zeros in field 5, which is 1048576 doubles of eight bytes in one packed record.
    const std::string values = lengthDelimited(5, std::string(8 << 20, '\0'));
    // With three parts a robot, 21845 robots make 65535 parts and fit in 65536, while 21846 make
    // 65538. Type 9 is refused for its parts rather than for being undeclared, so the count comes
    // before the type check. The last two rows hold more elements than the limit and still decode,
    // because repeated enums and packed doubles are not counted one by one.
    const std::vector<CostCase> cases = {
        {"a control message of 21845 robots", controlOfRobots(21845), ""},
        {"a control message of 21846 robots", controlOfRobots(21846), "ControlMessage"},
        {"unknown varints", repeated("08 04", "28 01", over), "ResetMessage"},
        {"as many unknown varints as allowed", repeated("08 04", "28 01", over - 1), ""},
        {"unknown texts", repeated("08 06", "2A 00", over), "SensorRequestMessage"},
        {"unknown fields of an undeclared type", repeated("08 09", "18 01", over), "Message"},
        {"a handshake's enumerations, unpacked, cost no part of their own",
         bytes("08 01") + lengthDelimited(4, lengthDelimited(1, "a") +
                                                 lengthDelimited(2, repeated("", "10 01", over))),
         ""},
        {"a robot's million values, packed",
         bytes("08 02") + lengthDelimited(2, lengthDelimited(1, "r") + lengthDelimited(2, values)),
         ""},
    };
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refusedAs.empty()) {
            const auto message = messageFromBytes(c.frame);
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->isWellFormed());
            continue;
        }
        try {
            messageFromBytes(c.frame);
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "A " + c.refusedAs +
                          " that decodes into more than 65536 parts - not decoded");
        }
    }
}

// Builds the wrapper without the decoder, so an accessor failure points at the accessors. The
// wrapper takes ownership of the parsed message. Text that does not parse records a failure but
// still returns a wrapper.
std::unique_ptr<ControlMessage> controlMessage(const std::string& text)
{
    auto message = std::make_unique<protobuf::ControlMessage>();
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get()));
    return std::make_unique<ControlMessage>(std::move(message));
}

struct AccessorCase {
    const char* what;
    std::string robot;
    std::string event;
    std::vector<double> angles;
    std::vector<double> angularVelocities;
    std::vector<double> torques;
    std::vector<double> values;
    bool hasObject;
    // Kept apart from controlEvent because an event set to false and a missing event both read as
    // false.
    bool hasControlEvent;
    bool controlEvent;
};

TEST(ControlMessageTest, accessorsReadTheRobotsEntryAndAnswerEmptyForWhatIsMissing)
{
    const auto message = controlMessage(
        "messageType: ControlMessageType "
        "objects { key: \"arm\" value { angles: 1 angles: 2 angularVelocities: 3 torques: 4 "
        "torques: 5 torques: 6 values: 7 controlEvents { key: \"grip\" value: true } "
        "controlEvents { key: \"hold\" value: false } } } "
        "objects { key: \"empty\" value { } }");
    // The rows "hold" and "other" differ in hasControlEvent alone, and "empty" and "leg" in
    // hasObject alone. Missing entries have to answer with empty lists or false, not throw.
    const std::vector<AccessorCase> cases = {
        {"an event set true", "arm", "grip", {1, 2}, {3}, {4, 5, 6}, {7}, true, true, true},
        {"an event set false", "arm", "hold", {1, 2}, {3}, {4, 5, 6}, {7}, true, true, false},
        {"a missing event", "arm", "other", {1, 2}, {3}, {4, 5, 6}, {7}, true, false, false},
        {"a robot without values", "empty", "grip", {}, {}, {}, {}, true, false, false},
        {"a missing robot", "leg", "grip", {}, {}, {}, {}, false, false, false},
        {"the empty name is a name like any", "", "", {}, {}, {}, {}, false, false, false},
    };
    for (const AccessorCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(message->angles(c.robot), c.angles);
        EXPECT_EQ(message->angularVelocities(c.robot), c.angularVelocities);
        EXPECT_EQ(message->torques(c.robot), c.torques);
        EXPECT_EQ(message->values(c.robot), c.values);
        EXPECT_EQ(message->hasObject(c.robot), c.hasObject);
        EXPECT_EQ(message->hasControlEvent(c.robot, c.event), c.hasControlEvent);
        EXPECT_EQ(message->controlEvent(c.robot, c.event), c.controlEvent);
    }
}

TEST(ControlMessageTest, aDecodedControlMessageAnswersThroughItsWrapper)
{
    // The entry is 0x1A (26) bytes long: three for the key "r", two for the value's tag and
    // length, and 0x15 (21) for the value. That value holds a packed double, 1.0 in little-endian
    // order, and the event "brake" set to true.
    const auto decoded = messageFromBytes(
        bytes("08 02 12 1A 0A 01 72 12 15 0A 08 00 00 00 00 00 00 F0 3F 22 09 0A 05 62 72 61 6B 65 "
              "10 01"));
    // The decoder hands out the base type, so the cast is needed to reach the accessors; the
    // ASSERT below stops the test before a null pointer is used.
    const auto* control = dynamic_cast<const ControlMessage*>(decoded.get());
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isWellFormed());
    EXPECT_EQ(control->angles("r"), std::vector<double>{1.0});
    EXPECT_TRUE(control->controlEvent("r", "brake"));
}

} // namespace
} // namespace quorl
