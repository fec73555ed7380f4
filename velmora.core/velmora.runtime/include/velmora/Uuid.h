#pragma once

// Object uuids: random version-4 uuids in lower case, or name-based version-5 uuids
// (RFC 4122, SHA-1) in upper case.

#include <array>
#include <cstdint>
#include <string>

namespace velmora::Core {

class RuntimeContext;

using UuidBytes = std::array<std::uint8_t, 16>;

// The uuid text for one object, by the context's mode: random (the name is not used),
// name-based from the context's namespace and the name, or the nil uuid for any other mode.
std::string generateUuid(RuntimeContext& context, const std::string& name);

// Name-based uuid of `name` in the namespace `namespaceId`; an invalid namespace text counts
// as the nil namespace.
std::string uuidV5(const std::string& namespaceId, const std::string& name);

// The 16 bytes of a uuid text; 16 zero bytes when the text is not a valid uuid.
UuidBytes parseUuid(const std::string& text);

// True for 36 bytes with "-" at positions 8, 13, 18 and 23 and hex digits everywhere else.
bool isValidUuid(const std::string& text);

} // namespace velmora::Core
