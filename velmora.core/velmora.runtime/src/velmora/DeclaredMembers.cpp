/*
 * Keeps names packed in a single string, each one preceded by its length in groups of seven bits,
 * lowest group first. add appends without looking for duplicates, and contains walks from the
 * front, skipping from name to name by the lengths, so its cost grows with the number of names
 * stored.
 */
#include "velmora/DeclaredMembers.h"

#include <cstddef>

namespace velmora::Core {

namespace {

constexpr unsigned char lengthGroupBits = 7;
// The bits of a group that hold length, and the bit that says another group follows.
constexpr unsigned char lengthBits = 0x7f;
constexpr unsigned char moreLengthGroups = 0x80;

} // namespace

bool DeclaredMembers::contains(std::string_view name) const
{
    std::size_t place = 0;
    while (place < m_names.size()) {
        std::size_t length = 0;
        for (unsigned shift = 0;; shift += lengthGroupBits) {
            const auto group = static_cast<unsigned char>(m_names[place++]);
            length |= static_cast<std::size_t>(group & lengthBits) << shift;
            if ((group & moreLengthGroups) == 0) {
                break;
            }
        }
        if (std::string_view(m_names).substr(place, length) == name) {
            return true;
        }
        place += length;
    }
    return false;
}

void DeclaredMembers::add(std::string_view name)
{
    std::size_t length = name.size();
    // A length of 200 becomes the bytes 0xC8 and 0x01; contains reads them back as 72 + (1 << 7) =
    // 200. Lengths below 128 take one byte.
    while (length >= moreLengthGroups) {
        m_names.push_back(static_cast<char>((length & lengthBits) | moreLengthGroups));
        length >>= lengthGroupBits;
    }
    m_names.push_back(static_cast<char>(length));
    m_names.append(name);
}

} // namespace velmora::Core
