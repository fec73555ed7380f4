// Declared members are found by their whole name, whatever its length or bytes, and only those.

#include "velmora/DeclaredMembers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Core {
namespace {

// A set of names to add, with those that must then be found and those that must not. The missing
// ones are mostly prefixes, extensions or other near misses of the added names.
struct DeclaredCase {
    const char* what;
    std::vector<std::string> added;
    std::vector<std::string> found;
    std::vector<std::string> missing;
};

// A name whose length takes two groups and whose first byte reads as the length of "x".
std::string lookingLikeAnX()
{
    return std::string("\x01x") + std::string(126, 'y');
}

// The lengths 127 and 16383 are the largest that one and two groups of seven bits can hold, so the
// cases step across both edges. Names with a zero byte are built with an explicit length, since a
// plain literal would end at the zero.
const std::vector<DeclaredCase> declaredCases = {
    {"none", {}, {}, {"x", ""}},
    {"a vector's components", {"x", "y", "z"}, {"x", "y", "z"}, {"w", "xy", "", "X"}},
    {"names that begin alike", {"xx", "x", "xxx"}, {"x", "xx", "xxx"}, {"xxxx", "xy"}},
    {"added twice", {"mass", "mass", "density"}, {"mass", "density"}, {"massmass"}},
    {"the empty name", {"", "a"}, {"", "a"}, {"b"}},
    {"past the string's own room",
     {"enable_collisions", "include_in_mass_properties"},
     {"enable_collisions", "include_in_mass_properties"},
     {"enable", "include_in_mass"}},
    {"lengths around one length group",
     {std::string(127, 'a'), std::string(128, 'a'), std::string(129, 'a')},
     {std::string(127, 'a'), std::string(128, 'a'), std::string(129, 'a')},
     {std::string(126, 'a'), std::string(130, 'a')}},
    {"lengths around two length groups",
     {std::string(16383, 'b'), std::string(16384, 'b'), "c"},
     {std::string(16383, 'b'), std::string(16384, 'b'), "c"},
     {std::string(16385, 'b'), std::string(1, 'b')}},
    {"bytes that look like lengths",
     {lookingLikeAnX(), std::string("\x80\x00", 2)},
     {lookingLikeAnX(), std::string("\x80\x00", 2)},
     {"x", std::string(1, '\x80')}},
};

TEST(DeclaredMembers, FindWholeNamesOnly)
{
    for (const auto& test : declaredCases) {
        SCOPED_TRACE(test.what);
        // A fresh set per case, as a name left over from an earlier case could make a missing one
        // appear.
        DeclaredMembers members;
        for (const auto& name : test.added) {
            members.add(name);
        }
        for (const auto& name : test.found) {
            // Prints the length and not the name, which may run to 16384 bytes or hold unprintable
            // ones.
            EXPECT_TRUE(members.contains(name)) << name.size() << " bytes";
        }
        for (const auto& name : test.missing) {
            EXPECT_FALSE(members.contains(name)) << name.size() << " bytes";
        }
    }
}

} // namespace
} // namespace velmora::Core
