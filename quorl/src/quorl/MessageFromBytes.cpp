#include "quorl/MessageFromBytes.h"

#include "quorl/Messages.h"
#include "quorl/ProtobufLog.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format.h>
#include <google/protobuf/wire_format_lite.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace quorl {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::internal::WireFormat;
using google::protobuf::internal::WireFormatLite;

// The message type a frame names: its last messageType field (field 1, a varint), as the parser
// reads it; 0 when it names none. The walk ends at the first field that is no wire format.
int namedType(const std::string& bytes)
{
    google::protobuf::io::CodedInputStream input(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    int type = 0;
    while (const std::uint32_t tag = input.ReadTag()) {
        std::uint64_t value = 0;
        if (tag == WireFormatLite::MakeTag(1, WireFormatLite::WIRETYPE_VARINT)) {
            if (!input.ReadVarint64(&value)) {
                break;
            }
            type = static_cast<int>(static_cast<std::int32_t>(value));
        } else if (!WireFormatLite::SkipField(&input, tag)) {
            break;
        }
    }
    return type;
}

// Whether the parser keeps a field of the schema that came with the tag as an object of its own:
// a message (a map entry too), a string, or a field it does not know (a number the schema does
// not have, or a wire type other than the field's), kept among the unknown fields.
bool costsAnObject(const FieldDescriptor* field, WireFormatLite::WireType wireType)
{
    if (!field || field->type() == FieldDescriptor::TYPE_MESSAGE ||
        field->type() == FieldDescriptor::TYPE_STRING ||
        field->type() == FieldDescriptor::TYPE_BYTES) {
        return true;
    }
    const bool packed =
        field->is_packable() && wireType == WireFormatLite::WIRETYPE_LENGTH_DELIMITED;
    return !packed && wireType != WireFormat::WireTypeForFieldType(field->type());
}

enum class Walk { whole, overBudget, notWireFormat };

// Walks the fields of a message of the schema up to the input's limit and takes one from
// `budget` for each field that costs an object, the fields of its messages included. A frame
// that is no wire format ends the walk where the parser stops too.
Walk spend(google::protobuf::io::CodedInputStream& input, const Descriptor& schema,
           std::size_t& budget)
{
    while (const std::uint32_t tag = input.ReadTag()) {
        const auto wireType = WireFormatLite::GetTagWireType(tag);
        const FieldDescriptor* field =
            schema.FindFieldByNumber(WireFormatLite::GetTagFieldNumber(tag));
        if (costsAnObject(field, wireType)) {
            if (budget == 0) {
                return Walk::overBudget;
            }
            --budget;
        }
        if (field && field->type() == FieldDescriptor::TYPE_MESSAGE &&
            wireType == WireFormatLite::WIRETYPE_LENGTH_DELIMITED) {
            int length = 0;
            if (!input.ReadVarintSizeAsInt(&length)) {
                return Walk::notWireFormat;
            }
            const auto limit = input.PushLimit(length);
            const Walk inner = spend(input, *field->message_type(), budget);
            if (inner != Walk::whole) {
                return inner;
            }
            input.PopLimit(limit);
        } else if (!WireFormatLite::SkipField(&input, tag)) {
            return Walk::notWireFormat;
        }
    }
    return input.ConsumedEntireMessage() ? Walk::whole : Walk::notWireFormat;
}

// Refuses a frame that would make the parser keep more than maxDecodedParts objects. Every field
// takes two bytes of the frame at least (its tag and its value, length or end), and the fields
// of a message lie inside its own bytes, so a frame of fewer bytes than twice the bound passes
// unwalked.
void checkDecodingCost(const std::string& bytes, const Descriptor& schema)
{
    if (bytes.size() / 2 <= maxDecodedParts) {
        return;
    }
    google::protobuf::io::CodedInputStream input(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    std::size_t budget = maxDecodedParts;
    if (spend(input, schema, budget) == Walk::overBudget) {
        throw std::runtime_error("A " + schema.name() + " that decodes into more than " +
                                 std::to_string(maxDecodedParts) + " parts - not decoded");
    }
}

// Parses the frame as the wrapper's message type; the wrapper is well formed when this parse
// and the header's both succeeded.
template <typename Wrapper>
std::unique_ptr<Message> decodedAs(const std::string& bytes, bool headerParsed)
{
    auto message = std::make_unique<typename Wrapper::Protobuf>();
    const bool parsed = message->ParseFromString(bytes);
    return std::make_unique<Wrapper>(std::move(message), headerParsed && parsed);
}

using Decoder = std::unique_ptr<Message> (*)(const std::string&, bool);

// By message type, 0 to 6.
constexpr std::array<Decoder, 7> decoders{
    &decodedAs<HandshakeInitMessage>, &decodedAs<HandshakeMessage>, &decodedAs<ControlMessage>,
    &decodedAs<SensorMessage>,        &decodedAs<ResetMessage>,     &decodedAs<ErrorMessage>,
    &decodedAs<SensorRequestMessage>,
};

// The schemas of the same types, in the same order.
const std::array<const Descriptor* (*)(), 7> schemas{
    &HandshakeInitMessage::Protobuf::descriptor, &HandshakeMessage::Protobuf::descriptor,
    &ControlMessage::Protobuf::descriptor,       &SensorMessage::Protobuf::descriptor,
    &ResetMessage::Protobuf::descriptor,         &ErrorMessage::Protobuf::descriptor,
    &SensorRequestMessage::Protobuf::descriptor,
};

static_assert(protobuf::HandshakeInitMessageType == 0 && protobuf::HandshakeMessageType == 1 &&
              protobuf::ControlMessageType == 2 && protobuf::SensorMessageType == 3 &&
              protobuf::ResetMessageType == 4 && protobuf::ErrorMessageType == 5 &&
              protobuf::SensorRequestMessageType == 6);

} // namespace

std::unique_ptr<Message> messageFromBytes(const std::string& bytes)
{
    routeProtobufLog();
    const int named = namedType(bytes);
    const bool known = named >= 0 && named < static_cast<int>(decoders.size());
    checkDecodingCost(bytes, known ? *schemas[static_cast<std::size_t>(named)]()
                                   : *protobuf::Message::descriptor());
    protobuf::Message header;
    const bool headerParsed = header.ParseFromString(bytes);
    const int type = header.messagetype();
    if (type < 0 || type >= static_cast<int>(decoders.size())) {
        throw std::runtime_error("Serializing not implemented for: " + header.DebugString());
    }
    return decoders[static_cast<std::size_t>(type)](bytes, headerParsed);
}

} // namespace quorl
