#pragma once

// A message of the remote-control link as the library hands it around: one protobuf message of
// Messaging.proto (namespace quorl::protobuf), owned alone by the wrapper that holds it.
//
// A wrapper is made by a builder (ready to send) or by the frame decoder (as received), and does
// not change afterwards. Wrappers are neither copied nor shared; they move as unique pointers.

#include "Messaging.pb.h"

#include <memory>
#include <string>
#include <utility>

namespace quorl {

class Message {
public:
    // The protobuf text form of the message: field names and values, one per line.
    virtual std::string debugString() const = 0;
    // The message's messageType field as stored.
    virtual protobuf::MessageType messageType() const = 0;
    virtual ~Message();
    // The message in protobuf wire format; an empty string when it cannot be serialized (an
    // encoded size of 2 GiB or more).
    virtual std::string serializeToBytes() const = 0;

    // False for a received frame that did not parse whole as its header and as the type that
    // header names (a truncated record, a length past the frame, a varint over ten bytes, a tag
    // of zero or an end group where a record belongs, nesting past the protobuf runtime's limit,
    // invalid UTF-8 in a validated text): the message then holds what the parse had read when it
    // stopped. Built messages are well formed.
    bool isWellFormed() const { return m_wellFormed; }

protected:
    explicit Message(bool wellFormed);

private:
    bool m_wellFormed;
};

// The wire bytes of `message`, or an empty string when the protobuf runtime cannot serialize it.
std::string serialized(const google::protobuf::MessageLite& message);

// The wrapper of one protobuf message type; the seven message kinds derive from it.
template <typename ProtobufMessage>
class WrappedMessage : public Message {
public:
    using Protobuf = ProtobufMessage;

    explicit WrappedMessage(std::unique_ptr<Protobuf> message, bool wellFormed = true)
        : Message(wellFormed)
        , m_message(std::move(message))
    {}

    std::string debugString() const override { return m_message->DebugString(); }
    protobuf::MessageType messageType() const override { return m_message->messagetype(); }
    std::string serializeToBytes() const override { return serialized(*m_message); }

protected:
    const Protobuf& message() const { return *m_message; }

private:
    std::unique_ptr<Protobuf> m_message;
};

} // namespace quorl
