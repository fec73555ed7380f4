#pragma once

// The frame decoder: the bytes of one received frame into the wrapper of the kind they name.

#include "quorl/Message.h"

#include <memory>
#include <string>

namespace quorl {

// Reads `bytes` as the common header (quorl::protobuf::Message), then again as the type its
// messageType names, and returns that type's wrapper (types 0 to 6; a zero-length frame is a
// HandshakeInitMessage). Malformed bytes never fail the decoding: the wrapper holds what was
// read and reports isWellFormed() false. A type outside 0 to 6, negative ones included, throws
// std::runtime_error "Serializing not implemented for: " followed by the header's text form.
std::unique_ptr<Message> messageFromBytes(const std::string& bytes);

} // namespace quorl
