#pragma once

// The error message, ready to send: messageType ErrorMessageType, the text given, and error
// VersionNotSupported (0), the schema's only error type, whatever the text says.

#include "quorl/Messages.h"

#include <memory>
#include <string>

namespace quorl {

class ErrorMessageBuilder {
public:
    static std::unique_ptr<ErrorMessageBuilder> builder();

    ErrorMessageBuilder& withErrorMessage(const std::string& text);
    // Moves the message out; a later call of either operation throws std::logic_error.
    std::unique_ptr<ErrorMessage> build();
    virtual ~ErrorMessageBuilder();

private:
    ErrorMessageBuilder();

    std::unique_ptr<protobuf::ErrorMessage> m_message;
};

} // namespace quorl
