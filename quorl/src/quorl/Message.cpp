/*
 * Base of the message wrappers: it records the well-formed flag it is given and serializes
 * protobuf messages, with empty bytes on failure.
 */
#include "quorl/Message.h"

#include "quorl/ProtobufLog.h"

namespace quorl {

Message::Message(bool wellFormed)
    : m_wellFormed(wellFormed)
{
    routeProtobufLog();
}

Message::~Message() = default;

std::string serialized(const google::protobuf::MessageLite& message)
{
    std::string bytes;
    if (!message.SerializeToString(&bytes)) {
        return {};
    }
    return bytes;
}

} // namespace quorl
