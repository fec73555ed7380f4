#include "velmora/Uuid.h"

#include "velmora/RuntimeContext.h"
#include "velmora/Sha1.h"

#include <fmt/format.h>

namespace velmora::Core {

namespace {

constexpr const char* NilUuid = "00000000-0000-0000-0000-000000000000";

bool isHyphenPosition(std::size_t position)
{
    return position == 8 || position == 13 || position == 18 || position == 23;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A random version-4 GUID written field by field: Data1, Data2, Data3, the first two tail
// bytes as one number, and the last six tail bytes as one number whose least significant
// byte is the third tail byte.
std::string randomUuid(RuntimeContext& context)
{
    const UuidBytes bytes = context.randomUuidBytes();
    const std::uint32_t data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                                (std::uint32_t(bytes[2]) << 8) | bytes[3];
    const unsigned data2 = (unsigned(bytes[4]) << 8) | bytes[5];
    const unsigned data3 = (((unsigned(bytes[6]) << 8) | bytes[7]) & 0x0FFFu) | 0x4000u;
    const std::uint8_t* tail = bytes.data() + 8;
    const unsigned tailHead = ((unsigned(tail[0]) & 0x3Fu) | 0x80u) * 256 + tail[1];
    std::uint64_t tailRest = 0;
    for (int i = 7; i >= 2; --i) {
        tailRest = (tailRest << 8) | tail[i];
    }
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", data1, data2, data3, tailHead,
                       tailRest);
}

} // namespace

std::string generateUuid(RuntimeContext& context, std::string name)
{
    switch (context.getUuidMode()) {
    case RuntimeContext::RandomUuids:
        return randomUuid(context);
    case RuntimeContext::NameBasedUuids:
        return uuidV5(context.getUuidNamespace(), name);
    default:
        return NilUuid;
    }
}

std::string uuidV5(const std::string& namespaceId, const std::string& name)
{
    const UuidBytes namespaceBytes = parseUuid(namespaceId);
    Sha1 sha1;
    sha1.update(namespaceBytes.data(), namespaceBytes.size());
    sha1.update(name.data(), name.size());
    Sha1::Digest digest = sha1.finish();
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        fmt::format_to(std::back_inserter(text), "{:02X}", digest[i]);
    }
    return text;
}

UuidBytes parseUuid(const std::string& text)
{
    UuidBytes bytes{};
    if (!isValidUuid(text)) {
        return bytes;
    }
    std::string digits;
    for (char c : text) {
        if (c != '-') {
            digits += c;
        }
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] =
            static_cast<std::uint8_t>(hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]));
    }
    return bytes;
}

bool isValidUuid(const std::string& text)
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t position = 0; position < text.size(); ++position) {
        const bool valid =
            isHyphenPosition(position) ? text[position] == '-' : hexValue(text[position]) >= 0;
        if (!valid) {
            return false;
        }
    }
    return true;
}

} // namespace velmora::Core
