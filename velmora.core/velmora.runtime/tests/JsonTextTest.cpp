// The JSON values the tool's tree and simulation lines share: strings escaped and made valid
// UTF-8 in one place, reals exact, non-finite reals as strings.

#include "velmora/JsonText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace velmora::Core {
namespace {

TEST(JsonTextTest, StringsAreEscapedAndValidUtf8)
{
    // The three bytes of U+FFFD in UTF-8.
    const std::string replacement = "\xef\xbf\xbd";
    // One literal is written in two pieces because b is a hex digit and would otherwise be read as
    // part of the escape before it. The control-byte text has an explicit length so that its zero
    // byte is kept.
    const struct {
        const char* label;
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "base.arm_1", R"("base.arm_1")"},
        {"empty", "", R"("")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other control bytes", std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
        {"delete stays", "\x7f", "\"\x7f\""},
        {"well-formed UTF-8 stays", "\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},
        {"a byte never in UTF-8",
         "a\xff"
         "b",
         "\"a" + replacement + "b\""},
        {"a sequence cut short", "a\xe2\x82", "\"a" + replacement + "\""},
        {"escapes beside", "\"\xfe\n", "\"\\\"" + replacement + "\\n\""},
    };
    for (const auto& c : cases) {
        // Starts with a character already in place to show that the function appends and does not
        // overwrite what the caller has written.
        std::string out = "[";
        json::appendString(out, c.text);
        EXPECT_EQ(out, "[" + c.json) << c.label;
    }
}

TEST(JsonTextTest, RealsAreExactAndNonFiniteOnesAreStrings)
{
    // The product 3.0 * 0.3 is a double just below 0.9 and needs 16 digits to be told from it, so
    // rounding to fewer would show. Non-finite values come out quoted, since JSON has no number
    // for them.
    const struct {
        double value;
        const char* json;
    } cases[] = {
        {0.0, "0"},
        {2.0, "2"},
        {0.1, "0.1"},
        {-2.98, "-2.98"},
        {3.0 * 0.3, "0.8999999999999999"},
        {1e-7, "1e-07"},
        {std::numeric_limits<double>::infinity(), R"("inf")"},
        {-std::numeric_limits<double>::infinity(), R"("-inf")"},
        {std::numeric_limits<double>::quiet_NaN(), R"("nan")"},
    };
    for (const auto& c : cases) {
        std::string out;
        json::appendReal(out, c.value);
        EXPECT_EQ(out, c.json);
    }
}

} // namespace
} // namespace velmora::Core
