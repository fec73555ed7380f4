#pragma once

// The frame decoder: the bytes of one received frame into the wrapper of the kind they name.

#include "quorl/Message.h"

#include <cstddef>
#include <memory>
#include <string>

namespace quorl {

// The most objects that decoding one frame may make.
constexpr std::size_t maxDecodedParts = std::size_t{1} << 16;

// Reads `bytes` as the common header (quorl::protobuf::Message), then again as the type its
// messageType names, and returns that type's wrapper (types 0 to 6; a zero-length frame is a
// HandshakeInitMessage). Malformed bytes never fail the decoding: the wrapper holds what was
// read and reports isWellFormed() false. A type outside 0 to 6, negative ones included, throws
// std::runtime_error "Serializing not implemented for: " followed by the header's text form.
//
// What decoding costs is bounded before anything is decoded: a frame that would make the parser
// keep more than maxDecodedParts objects (messages, map entries among them, strings, and fields
// the type does not know, at any depth) throws std::runtime_error "A <type> that decodes into
// more than 65536 parts - not decoded", <type> the name of the type the frame names ("Message"
// for a type outside 0 to 6).
std::unique_ptr<Message> messageFromBytes(const std::string& bytes);

} // namespace quorl
