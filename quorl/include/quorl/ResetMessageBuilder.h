#pragma once

// The reset message, ready to send: messageType ResetMessageType and nothing else.

#include "quorl/Messages.h"

#include <memory>

namespace quorl {

class ResetMessageBuilder {
public:
    static std::unique_ptr<ResetMessageBuilder> builder();

    // Moves the message out; a second call throws std::logic_error.
    std::unique_ptr<ResetMessage> build();
    virtual ~ResetMessageBuilder();

private:
    ResetMessageBuilder();

    std::unique_ptr<protobuf::ResetMessage> m_message;
};

} // namespace quorl
