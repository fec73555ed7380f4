#pragma once

// The message a builder fills, held by a unique pointer until `build` moves it out; using the
// builder afterwards throws std::logic_error.

#include <memory>
#include <stdexcept>
#include <string>

namespace quorl {

// A new message with its messageType set.
template <typename ProtobufMessage, typename MessageType>
std::unique_ptr<ProtobufMessage> typedMessage(MessageType type)
{
    auto message = std::make_unique<ProtobufMessage>();
    message->set_messagetype(type);
    return message;
}

// The message still held by the builder called `builderName`.
template <typename ProtobufMessage>
ProtobufMessage& unbuilt(const std::unique_ptr<ProtobufMessage>& message, const char* builderName)
{
    if (!message) {
        throw std::logic_error(std::string(builderName) + " has built its message already");
    }
    return *message;
}

// The message, moved out of the builder wrapped as `Wrapper`.
template <typename Wrapper>
std::unique_ptr<Wrapper> built(std::unique_ptr<typename Wrapper::Protobuf>& message,
                               const char* builderName)
{
    unbuilt(message, builderName);
    return std::make_unique<Wrapper>(std::move(message));
}

} // namespace quorl
