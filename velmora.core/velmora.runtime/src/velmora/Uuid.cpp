/*
 * Builds, reads and checks uuid text. generateUuid asks the context for its mode and then takes
 * either random bytes or a SHA-1 over a namespace and a name; both ways end in uuidText, which
 * lays 16 bytes out as 36 characters. parseUuid goes the other way and lets isValidUuid check
 * length, hyphens and digits before it converts anything. Random uuids come out in lower case and
 * name-based ones in upper case, so comparing texts byte by byte is sensitive to how they were
 * made.
 */
#include "velmora/Uuid.h"

#include "velmora/RuntimeContext.h"
#include "velmora/Sha1.h"

#include <algorithm>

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
    // A value below zero marks a character that is no hex digit; isValidUuid tests for it, and
    // parseUuid relies on that test having passed.
    return -1;
}

// The uuid text of 16 bytes in the order written: hex digits of the given case, a hyphen
// before the bytes 4, 6, 8 and 10.
std::string uuidText(const UuidBytes& bytes, const char* digits)
{
    // Filling with hyphens first means the loop just steps over their places: byte 4 skips
    // position 8 and lands on 9 and 10.
    std::string text(36, '-');
    std::size_t position = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            ++position;
        }
        text[position++] = digits[bytes[i] >> 4];
        text[position++] = digits[bytes[i] & 0x0F];
    }
    return text;
}

// A random version-4 GUID written field by field: Data1, Data2, Data3, the first two tail
// bytes as one number, and the last six tail bytes as one number whose least significant
// byte is the third tail byte.
std::string randomUuid(RuntimeContext& context)
{
    const UuidBytes bytes = context.randomUuidBytes();
    // Byte 6 gets the version in its high half (0xFF becomes 0x4F) and byte 8 the variant in its
    // top two bits (0xFF becomes 0xBF).
    const UuidBytes written{bytes[0],
                            bytes[1],
                            bytes[2],
                            bytes[3],
                            bytes[4],
                            bytes[5],
                            static_cast<std::uint8_t>((bytes[6] & 0x0Fu) | 0x40u),
                            bytes[7],
                            static_cast<std::uint8_t>((bytes[8] & 0x3Fu) | 0x80u),
                            bytes[9],
                            bytes[15],
                            bytes[14],
                            bytes[13],
                            bytes[12],
                            bytes[11],
                            bytes[10]};
    return uuidText(written, "0123456789abcdef");
}

} // namespace

// The name matters in the name-based mode alone; there the same namespace and name give the same
// text again.
std::string generateUuid(RuntimeContext& context, const std::string& name)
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
    // A malformed namespace is hashed as 16 zero bytes, as the nil uuid would be.
    const UuidBytes namespaceBytes = parseUuid(namespaceId);
    Sha1 sha1;
    sha1.update(namespaceBytes.data(), namespaceBytes.size());
    sha1.update(name.data(), name.size());
    Sha1::Digest digest = sha1.finish();
    // Version and variant replace hash bits, so this must follow finish: 0xAB in byte 6 becomes
    // 0x5B.
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
    UuidBytes bytes;
    // A SHA-1 digest has 20 bytes; the last four are dropped.
    std::copy_n(digest.begin(), bytes.size(), bytes.begin());
    return uuidText(bytes, "0123456789ABCDEF");
}

UuidBytes parseUuid(const std::string& text)
{
    // Zeroed because malformed text returns it as it is; the result alone does not tell that from
    // the nil uuid.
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
        // Without hyphens 32 digits remain, two per byte: "6b" gives 6 * 16 + 11 = 107.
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
