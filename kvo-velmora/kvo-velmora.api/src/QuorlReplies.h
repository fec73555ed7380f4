#pragma once

#include "quorl/ErrorMessageBuilder.h"
#include "quorl/Server.h"

#include <string>

namespace kvovelmora {

// Answers the pending request with an error message of the text.
inline void replyError(quorl::Server& server, const std::string& text)
{
    server.send(*quorl::ErrorMessageBuilder::builder()->withErrorMessage(text).build());
}

} // namespace kvovelmora
