#include "quorl/MessageFromBytes.h"

#include "quorl/Messages.h"
#include "quorl/ProtobufLog.h"

#include <array>
#include <stdexcept>

namespace quorl {
namespace {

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

static_assert(protobuf::HandshakeInitMessageType == 0 && protobuf::HandshakeMessageType == 1 &&
              protobuf::ControlMessageType == 2 && protobuf::SensorMessageType == 3 &&
              protobuf::ResetMessageType == 4 && protobuf::ErrorMessageType == 5 &&
              protobuf::SensorRequestMessageType == 6);

} // namespace

std::unique_ptr<Message> messageFromBytes(const std::string& bytes)
{
    routeProtobufLog();
    protobuf::Message header;
    const bool headerParsed = header.ParseFromString(bytes);
    const int type = header.messagetype();
    if (type < 0 || type >= static_cast<int>(decoders.size())) {
        throw std::runtime_error("Serializing not implemented for: " + header.DebugString());
    }
    return decoders[static_cast<std::size_t>(type)](bytes, headerParsed);
}

} // namespace quorl
