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
    // Appends `name` without looking for it first: a model's root may declare thousands of
    // members, which a look-up before each would make cost a scan each. A name added again (a
    // member evaluated anew, which is rare) takes its bytes again and is found as before.
    void add(std::string_view name);

private:
    std::string m_names;
};

} // namespace velmora::Core
