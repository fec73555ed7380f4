/*
 * Builds the reset and error replies, each from a protobuf message whose type is set in the
 * constructor. Setters fill that message and build() hands it over in a wrapper, after which the
 * builder is spent.
 */
#include "quorl/ErrorMessageBuilder.h"
#include "quorl/ResetMessageBuilder.h"

#include "BuilderMessage.h"

namespace quorl {

std::unique_ptr<ResetMessageBuilder> ResetMessageBuilder::builder()
{
    return std::unique_ptr<ResetMessageBuilder>(new ResetMessageBuilder());
}

ResetMessageBuilder::ResetMessageBuilder()
    : m_message(typedMessage<protobuf::ResetMessage>(protobuf::ResetMessageType))
{}

ResetMessageBuilder::~ResetMessageBuilder() = default;

std::unique_ptr<ResetMessage> ResetMessageBuilder::build()
{
    return built<ResetMessage>(m_message, "ResetMessageBuilder");
}

std::unique_ptr<ErrorMessageBuilder> ErrorMessageBuilder::builder()
{
    return std::unique_ptr<ErrorMessageBuilder>(new ErrorMessageBuilder());
}

ErrorMessageBuilder::ErrorMessageBuilder()
    : m_message(typedMessage<protobuf::ErrorMessage>(protobuf::ErrorMessageType))
{}

ErrorMessageBuilder::~ErrorMessageBuilder() = default;

ErrorMessageBuilder& ErrorMessageBuilder::withErrorMessage(const std::string& text)
{
    // unbuilt() throws std::logic_error once build() has run, so a late text is refused. A second
    // call before that replaces the first text.
    unbuilt(m_message, "ErrorMessageBuilder").set_errormessage(text);
    return *this;
}

std::unique_ptr<ErrorMessage> ErrorMessageBuilder::build()
{
    return built<ErrorMessage>(m_message, "ErrorMessageBuilder");
}

} // namespace quorl
