#pragma once

#include <string>
#include <string_view>

namespace kvo {

// The name of an engine object; any text, the empty one included.
class Name {
public:
    Name() = default;
    Name(std::string_view text)
        : m_text(text)
    {}
    Name(const char* text)
        : m_text(text ? text : "")
    {}

    const std::string& str() const { return m_text; }
    const char* c_str() const { return m_text.c_str(); }
    bool empty() const { return m_text.empty(); }

    bool operator==(const Name&) const = default;
    auto operator<=>(const Name&) const = default;

private:
    std::string m_text;
};

} // namespace kvo
