/*
 * Tables of input and expected output for splitting a string at a separator and joining strings
 * from a start index. Splitting keeps empty pieces and surrounding blanks, so n separators found
 * give n + 1 elements. Joining puts the separator between elements only.
 */
#include "velmora/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

struct SplitCase {
    std::string text;
    std::string separator;
    std::vector<std::string> expected;
};

TEST(StringUtilsTest, SplitKeepsEveryElement)
{
    // Matches are taken from the left, so a:::b at :: leaves :b, and an empty separator gives the
    // text back whole.
    const std::vector<SplitCase> cases = {
        {"a;b", ";", {"a", "b"}},
        {"a;;b", ";", {"a", "", "b"}},
        {"a;", ";", {"a", ""}},
        {";a", ";", {"", "a"}},
        {"", ";", {""}},
        {";", ";", {"", ""}},
        {"a::b", "::", {"a", "b"}},
        {"a:::b", "::", {"a", ":b"}},
        {" a ; b ", ";", {" a ", " b "}},
        {"abc", ";", {"abc"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitString(c.text, c.separator), c.expected)
            << "\"" << c.text << "\" at \"" << c.separator << "\"";
    }
}

struct JoinCase {
    std::vector<std::string> strings;
    std::string separator;
    std::size_t start;
    std::string expected;
};

TEST(StringUtilsTest, JoinFromStartIndex)
{
    // A start at or past the size, such as 3 or 7 for three strings, gives an empty string.
    const std::vector<JoinCase> cases = {
        {{"x", "y", "z"}, ".", 0, "x.y.z"}, {{"x", "y", "z"}, ".", 1, "y.z"},
        {{"x", "y", "z"}, ".", 2, "z"},     {{"x", "y", "z"}, ".", 3, ""},
        {{"x", "y", "z"}, ".", 7, ""},      {{}, ".", 0, ""},
        {{"", "", ""}, ", ", 0, ", , "},    {{"a", "b"}, "", 0, "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinStrings(c.strings, c.separator, c.start), c.expected) << "start " << c.start;
    }
}

} // namespace
} // namespace velmora
