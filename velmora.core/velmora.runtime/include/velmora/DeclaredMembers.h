#pragma once

// The names of the members that a declaration carrying a type evaluated into an object. Most
// objects have none or a few short ones ("x", "y", "z"), and a reader asks for a handful of
// names: they are kept in one string, each name after its length (in groups of seven bits,
// lowest first, every group but the last with its high bit set), which holds 15 bytes without
// an allocation of its own, and found by a scan.

#include <string>
#include <string_view>

namespace velmora::Core {

class DeclaredMembers {
public:
    bool contains(std::string_view name) const;
    // Adds `name` unless it is there already.
    void add(std::string_view name);

private:
    std::string m_names;
};

} // namespace velmora::Core
