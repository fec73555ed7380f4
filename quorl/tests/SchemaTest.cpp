// The schema as the protobuf runtime holds it: every message type with its fields (number,
// name, type, label) in declared order, the enums with their values in declared order, the
// generated map-entry types, the texts validated as UTF-8 (proto3 validates every string), and
// nothing beyond (imports, options, services, extensions, reserved numbers).

#include "Messaging.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorl {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Compares the descriptors that protoc's generated code registers at run time with tables written
// out by hand, so a change to the schema has to be repeated here to pass. schema() is the entry
// point for the tests that walk the file. collect() and eachMessage() go down the nested types in
// the same order, the first turning fields into text for the table of messages, the second
// gathering descriptors for the checks on options and texts. Descriptors belong to the protobuf
// runtime and are neither copied nor freed here.
const FileDescriptor& schema()
{
    // Any message of the schema would lead to the same file descriptor. Generated descriptors live
    // until the program ends, so the reference stays valid.
    return *protobuf::Message::descriptor()->file();
}

// Turns "quorl.protobuf.ControlMessage.Object" into "ControlMessage.Object". A name outside the
// package comes back whole, so a foreign type would show up in the comparison. A name shorter than
// the prefix is no problem, since substr cuts the length to what is there.
std::string shortName(const std::string& fullName)
{
    const std::string package = "quorl.protobuf.";
    return fullName.substr(0, package.size()) == package ? fullName.substr(package.size())
                                                         : fullName;
}

// "<number> <name> <type> <label>", the label one of singular, repeated, map and oneof.
std::string fieldText(const FieldDescriptor& field)
{
    // For scalars this is the final text, such as "double". For enum and message fields it would
    // just say "enum" or "message", so the name of the declared type replaces it.
    std::string type = field.type_name();
    if (field.enum_type()) {
        type = shortName(field.enum_type()->full_name());
    } else if (field.message_type()) {
        type = shortName(field.message_type()->full_name());
    }
    std::string label = "singular";
    // Has to be asked before is_repeated(): a map field is a repeated field of entry messages on
    // the wire and answers true to both.
    if (field.is_map()) {
        label = "map";
    } else if (field.is_repeated()) {
        label = "repeated";
    } else if (field.real_containing_oneof()) {
        // A proto3 `optional` field sits in a synthetic oneof, which real_containing_oneof()
        // leaves out, so such a field would be labelled singular.
        label = "oneof " + field.real_containing_oneof()->name();
    }
    // The position field of a sensor gives "4 position SensorMessage.Vec3 oneof value". The tables
    // below have to match this text to the letter.
    return std::to_string(field.number()) + " " + field.name() + " " + type + " " + label;
}

struct MessageFields {
    std::string name;
    std::vector<std::string> fields;
};

// Every message type, nested ones after their holder in declared order, the map entries
// included.
void collect(const Descriptor& message, std::vector<MessageFields>& into)
{
    // The entry is stored before the nested types are visited, so a holder precedes what it
    // contains and the order matches the table.
    MessageFields entry{shortName(message.full_name()), {}};
    for (int i = 0; i < message.field_count(); ++i) {
        // field(i) counts in declared order, not by field number, so moving a field in the schema
        // changes the result.
        entry.fields.push_back(fieldText(*message.field(i)));
    }
    into.push_back(entry);
    for (int i = 0; i < message.nested_type_count(); ++i) {
        collect(*message.nested_type(i), into);
    }
}

// Rows and fields are compared by position. HandshakeMessage.Object, for example, lists its fields
// as 1, 8, 7, 2, 3, 4, 6 because they are declared that way; sorting them by number would fail the
// test. A nested type goes directly after its holder and that holder's earlier nested types, with
// their own contents.
const std::vector<MessageFields> expectedMessages = {
    {"Message", {"1 messageType MessageType singular", "2 id int32 singular"}},
    {"HandshakeInitMessage", {"1 messageType MessageType singular", "2 version Version singular"}},
    {"SensorRequestMessage", {"1 messageType MessageType singular"}},
    {"HandshakeMessage",
     {"1 messageType MessageType singular", "2 version Version singular",
      "3 controlType ValueType singular", "4 objects HandshakeMessage.ObjectsEntry map",
      "5 simSettings HandshakeMessage.SimulationSettings singular"}},
    {"HandshakeMessage.Sensors", {"1 types ValueType repeated"}},
    {"HandshakeMessage.Object",
     {"1 controlsInOrder string repeated", "8 controlTypesInOrder ValueType repeated",
      "7 jointSensorsInOrder string repeated", "2 jointSensors ValueType repeated",
      "3 controlEvents HandshakeMessage.Object.ControlEventsEntry map",
      "4 sensors HandshakeMessage.Object.SensorsEntry map", "6 objectSensors ValueType repeated"}},
    {"HandshakeMessage.Object.ControlEventsEntry",
     {"1 key string singular", "2 value ValueType singular"}},
    {"HandshakeMessage.Object.SensorsEntry",
     {"1 key string singular", "2 value HandshakeMessage.Sensors singular"}},
    {"HandshakeMessage.SimulationSettings", {"1 timeStep double singular"}},
    {"HandshakeMessage.ObjectsEntry",
     {"1 key string singular", "2 value HandshakeMessage.Object singular"}},
    {"ControlMessage",
     {"1 messageType MessageType singular", "2 objects ControlMessage.ObjectsEntry map"}},
    {"ControlMessage.Object",
     {"1 angles double repeated", "2 angularVelocities double repeated",
      "3 torques double repeated", "5 values double repeated",
      "4 controlEvents ControlMessage.Object.ControlEventsEntry map"}},
    {"ControlMessage.Object.ControlEventsEntry",
     {"1 key string singular", "2 value bool singular"}},
    {"ControlMessage.ObjectsEntry",
     {"1 key string singular", "2 value ControlMessage.Object singular"}},
    {"SensorMessage",
     {"1 messageType MessageType singular", "3 objects SensorMessage.ObjectsEntry map",
      "4 simVars SensorMessage.SimulationVariables singular"}},
    {"SensorMessage.Vec3", {"1 arr double repeated"}},
    {"SensorMessage.Sensor",
     {"1 angle double oneof value", "2 angularVelocity1d double oneof value",
      "3 torque1d double oneof value", "4 position SensorMessage.Vec3 oneof value",
      "5 rpy SensorMessage.Vec3 oneof value", "6 activated bool oneof value",
      "7 acceleration3d SensorMessage.Vec3 oneof value", "8 force3d SensorMessage.Vec3 oneof value",
      "9 torque3d SensorMessage.Vec3 oneof value",
      "10 angularAcceleration3d SensorMessage.Vec3 oneof value",
      "12 velocity3d SensorMessage.Vec3 oneof value",
      "13 angularVelocity3d SensorMessage.Vec3 oneof value", "14 force1d double oneof value"}},
    {"SensorMessage.Sensors", {"1 sensor SensorMessage.Sensor repeated"}},
    {"SensorMessage.Object",
     {"1 angleSensors double repeated", "2 angularVelocitySensors double repeated",
      "3 torqueSensors double repeated", "5 forceSensors SensorMessage.Vec3 repeated",
      "4 objectSensors SensorMessage.Sensor repeated",
      "6 sensors SensorMessage.Object.SensorsEntry map"}},
    {"SensorMessage.Object.SensorsEntry",
     {"1 key string singular", "2 value SensorMessage.Sensors singular"}},
    {"SensorMessage.SimulationVariables", {"1 simulatedTime double singular"}},
    {"SensorMessage.ObjectsEntry",
     {"1 key string singular", "2 value SensorMessage.Object singular"}},
    {"ResetMessage", {"1 messageType MessageType singular"}},
    {"ErrorMessage",
     {"1 messageType MessageType singular", "2 error ErrorType singular",
      "3 errormessage string singular"}},
};

TEST(SchemaTest, everyMessageTypeWithItsFieldsInDeclaredOrder)
{
    const FileDescriptor& file = schema();
    std::vector<MessageFields> messages;
    for (int i = 0; i < file.message_type_count(); ++i) {
        collect(*file.message_type(i), messages);
    }
    // The literal count guards against a type removed from both the schema and the table. Both
    // counts are ASSERTs because the loop below indexes the table with positions from the schema.
    ASSERT_EQ(messages.size(), 24u);
    ASSERT_EQ(messages.size(), expectedMessages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(expectedMessages[i].name);
        EXPECT_EQ(messages[i].name, expectedMessages[i].name);
        EXPECT_EQ(messages[i].fields, expectedMessages[i].fields);
    }
    // The other 16 types are nested, seven of them map entries.
    EXPECT_EQ(file.message_type_count(), 8);
}

// Walks the enums declared at file level. The check that enum_type_count() is 0 for the messages,
// further below, shows that none is nested, so these four are the whole set.
TEST(SchemaTest, fourEnumsWithTheirValuesInDeclaredOrder)
{
    // Declared order differs from numeric order here too: SensorRequestMessageType=6 stands
    // between 1 and 2, and Force1D=12 between 6 and 7. ValueType also leaves 13 and 14 without a
    // name.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"MessageType",
         {"HandshakeInitMessageType=0", "HandshakeMessageType=1", "SensorRequestMessageType=6",
          "ControlMessageType=2", "SensorMessageType=3", "ResetMessageType=4",
          "ErrorMessageType=5"}},
        {"ValueType",
         {"Angle=0", "AngularVelocity1D=1", "Torque1D=2", "Position=3", "RPY=4", "Activated=5",
          "Acceleration3D=6", "Force1D=12", "Force3D=7", "Torque3D=8", "AngularAcceleration3D=9",
          "Velocity3D=10", "AngularVelocity3D=11", "Multiple=15"}},
        {"Version", {"UNDEFINED=0", "CURRENT_VERSION=1"}},
        {"ErrorType", {"VersionNotSupported=0"}},
    };
    const FileDescriptor& file = schema();
    // An ASSERT, because `expected` is indexed with i below and a fifth enum would read past its
    // end.
    ASSERT_EQ(file.enum_type_count(), static_cast<int>(expected.size()));
    for (int i = 0; i < file.enum_type_count(); ++i) {
        const EnumDescriptor& enumType = *file.enum_type(i);
        SCOPED_TRACE(enumType.name());
        std::vector<std::string> values;
        for (int v = 0; v < enumType.value_count(); ++v) {
            values.push_back(enumType.value(v)->name() + "=" +
                             std::to_string(enumType.value(v)->number()));
        }
        EXPECT_EQ(enumType.name(), expected[i].first);
        EXPECT_EQ(values, expected[i].second);
        // Counts cannot be negative, so a sum of 0 means that both are 0.
        EXPECT_EQ(enumType.reserved_range_count() + enumType.reserved_name_count(), 0);
        // A set option would be serialized, so a size of 0 means that no option is present,
        // whichever it might be.
        EXPECT_EQ(enumType.options().ByteSizeLong(), 0u);
    }
}

// Creates an empty entry object and asks it for its descriptor, which ties the C++ class to the
// schema type it stands for.
template <typename Entry>
std::string entryName()
{
    return Entry().GetDescriptor()->full_name();
}

// protoc names the class of a map entry after its path, with underscores for dots and _DoNotUse at
// the end. Naming the classes here makes a renamed or removed map fail at compile time; the
// comparison then checks that each class reports the right type.
TEST(SchemaTest, theMapEntryClassesCarryTheEntryTypes)
{
    const std::vector<std::pair<std::string, std::string>> entries = {
        {entryName<protobuf::HandshakeMessage_ObjectsEntry_DoNotUse>(),
         "quorl.protobuf.HandshakeMessage.ObjectsEntry"},
        {entryName<protobuf::HandshakeMessage_Object_ControlEventsEntry_DoNotUse>(),
         "quorl.protobuf.HandshakeMessage.Object.ControlEventsEntry"},
        {entryName<protobuf::HandshakeMessage_Object_SensorsEntry_DoNotUse>(),
         "quorl.protobuf.HandshakeMessage.Object.SensorsEntry"},
        {entryName<protobuf::ControlMessage_ObjectsEntry_DoNotUse>(),
         "quorl.protobuf.ControlMessage.ObjectsEntry"},
        {entryName<protobuf::ControlMessage_Object_ControlEventsEntry_DoNotUse>(),
         "quorl.protobuf.ControlMessage.Object.ControlEventsEntry"},
        {entryName<protobuf::SensorMessage_ObjectsEntry_DoNotUse>(),
         "quorl.protobuf.SensorMessage.ObjectsEntry"},
        {entryName<protobuf::SensorMessage_Object_SensorsEntry_DoNotUse>(),
         "quorl.protobuf.SensorMessage.Object.SensorsEntry"},
    };
    for (const auto& [actual, expected] : entries) {
        EXPECT_EQ(actual, expected);
    }
}

void eachMessage(const Descriptor& message, std::vector<const Descriptor*>& into)
{
    // Holder first, then its nested types, as in collect(). Map entries are nested types as well,
    // so they are visited without special treatment.
    into.push_back(&message);
    for (int i = 0; i < message.nested_type_count(); ++i) {
        eachMessage(*message.nested_type(i), into);
    }
}

std::vector<const Descriptor*> allMessages()
{
    std::vector<const Descriptor*> messages;
    for (int i = 0; i < schema().message_type_count(); ++i) {
        eachMessage(*schema().message_type(i), messages);
    }
    return messages;
}

TEST(SchemaTest, noImportsOptionsServicesExtensionsOrReservedNumbers)
{
    const FileDescriptor& file = schema();
    // The name is the path protoc was given, relative to its import root, so generating from
    // another root would change it.
    EXPECT_EQ(file.name(), "Messaging.proto");
    EXPECT_EQ(file.package(), "quorl.protobuf");
    EXPECT_EQ(file.syntax(), FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file.dependency_count(), 0);
    EXPECT_EQ(file.service_count(), 0);
    EXPECT_EQ(file.extension_count(), 0);
    EXPECT_EQ(file.options().ByteSizeLong(), 0u);
    for (const Descriptor* message : allMessages()) {
        SCOPED_TRACE(message->full_name());
        // protoc sets map_entry on the types it makes for map fields, and their names end in
        // "Entry". The marker serializes to a tag byte and a one-byte true, hence the size of 2
        // expected below. An ordinary message with such a name would fail here.
        EXPECT_EQ(message->options().map_entry(), message->full_name().ends_with("Entry"));
        // The map-entry marker aside, no option is set.
        EXPECT_EQ(message->options().ByteSizeLong(), message->options().map_entry() ? 2u : 0u);
        EXPECT_EQ(message->reserved_range_count() + message->reserved_name_count(), 0);
        EXPECT_EQ(message->extension_range_count() + message->extension_count(), 0);
        EXPECT_EQ(message->enum_type_count(), 0);
        for (int i = 0; i < message->field_count(); ++i) {
            // This also rules out options that change the encoding, such as [packed = false], so
            // repeated numbers and enums keep the packed form that proto3 uses by default.
            EXPECT_EQ(message->field(i)->options().ByteSizeLong(), 0u);
            // A single tag byte on the wire.
            EXPECT_LT(message->field(i)->number(), 16);
        }
    }
}

// proto3 parsers check `string` fields for valid UTF-8, so this list names the places where a
// frame can fail for its text alone. A new string field or a map with string keys has to be added
// to it.
TEST(SchemaTest, theTextsValidatedAsUtf8AreTheStringFieldsAndMapKeys)
{
    std::set<std::string> paths;
    for (const Descriptor* message : allMessages()) {
        for (int i = 0; i < message->field_count(); ++i) {
            const FieldDescriptor& field = *message->field(i);
            // Map keys need no case of their own: the entry types are among allMessages(), and
            // their key is an ordinary string field there.
            if (field.type() == FieldDescriptor::TYPE_STRING) {
                paths.insert(field.full_name());
            }
            // A `bytes` field has the same wire form as a string but is not checked as UTF-8, so
            // it would carry text past that check.
            EXPECT_NE(field.type(), FieldDescriptor::TYPE_BYTES) << field.full_name();
        }
    }
    // Three declared texts and the keys of the seven maps. Comparing whole sets reports a missing
    // path as well as an extra one, and the order of the lines does not matter.
    const std::set<std::string> expected = {
        "quorl.protobuf.HandshakeMessage.Object.controlsInOrder",
        "quorl.protobuf.HandshakeMessage.Object.jointSensorsInOrder",
        "quorl.protobuf.ErrorMessage.errormessage",
        "quorl.protobuf.HandshakeMessage.ObjectsEntry.key",
        "quorl.protobuf.HandshakeMessage.Object.ControlEventsEntry.key",
        "quorl.protobuf.HandshakeMessage.Object.SensorsEntry.key",
        "quorl.protobuf.ControlMessage.ObjectsEntry.key",
        "quorl.protobuf.ControlMessage.Object.ControlEventsEntry.key",
        "quorl.protobuf.SensorMessage.ObjectsEntry.key",
        "quorl.protobuf.SensorMessage.Object.SensorsEntry.key",
    };
    EXPECT_EQ(paths, expected);
}

} // namespace
} // namespace quorl
