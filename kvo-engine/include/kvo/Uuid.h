#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kvo {

// A 128-bit identity; the default one is nil (all zero).
class Uuid {
public:
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes)
        : m_bytes(bytes)
    {}

    // Lowercase hexadecimal in the groups 8-4-4-4-12.
    std::string str() const;
    bool isNil() const;

    bool operator==(const Uuid&) const = default;
    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

} // namespace kvo
