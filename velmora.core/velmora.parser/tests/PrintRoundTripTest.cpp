// Printed text parses back to the same tree: parentheses where precedence or
// associativity needs them, names that need it between backquotes, initializers printed.

#include "ParserTestSupport.h"

#include <fstream>
#include <sstream>

namespace velmora::test {
namespace {

// Binary mode keeps line endings as stored, which the exact comparison with printed text needs. A
// file that cannot be opened gives an empty string, not an error.
std::string readFixture(const std::string& name)
{
    std::ifstream file(std::string(VELMORA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PrintRoundTrip, CanonicalTextPrintsExactlyAsWritten)
{
    const std::string text = readFixture("canonical.velmora");
    // Stops on a missing fixture, whose empty text could otherwise match an empty print.
    ASSERT_FALSE(text.empty());
    const Parsed parsed = parseText(text);
    EXPECT_TRUE(parsed.errors.empty());
    EXPECT_EQ(print(parsed.document), text);
}

TEST(PrintRoundTrip, FreeLayoutPrintsToTextThatReadsBackTheSame)
{
    const Parsed parsed = parseText(readFixture("layout.velmora"), "models/robot/Robot.velmora");
    EXPECT_TRUE(parsed.errors.empty());
    const std::string printed = print(parsed.document);
    // Parsed without the source path used above, so the printed text has to stand by itself.
    const Parsed reparsed = parseText(printed);
    EXPECT_TRUE(reparsed.errors.empty());
    EXPECT_EQ(print(reparsed.document), printed);
    // Parentheses remain only where dropping them would regroup: 1 - 2 needs none as a left
    // operand, (3 - 4) does as a right one. Every block ends with a blank line, so the ends of
    // deeper and nested leave two in a row, and the last one closes Robot.
    EXPECT_EQ(printed, "Robot is Base:\n"
                       "    .description: \"two-armed demo robot\"\n"
                       "    arms is Arm[]: [Arm.left(1, 2), Arm.right(3, 4)]\n"
                       "    reach is Real: base_height + right.length * 2\n"
                       "    offset: {1, 2, 3}\n"
                       "    weight: 1 - 2 - (3 - 4) + --5\n"
                       "    nested:\n"
                       "        .k: 1\n"
                       "        deeper:\n"
                       "            value: (a + b) * c\n"
                       "\n"
                       "\n"
                       "    text: \"\"\"multi\nline\"\"\" + \"tail\"\n"
                       "\n");
}

TEST(PrintRoundTrip, NestingCloseToTheBoundReadsBackTheSame)
{
    const Parsed parsed = parseText(readFixture("nesting.velmora"));
    EXPECT_TRUE(parsed.errors.empty());
    const std::string printed = print(parsed.document);
    // The second parse has the same bound, so it would report an error if printing added levels to
    // text already close to it.
    const Parsed reparsed = parseText(printed);
    EXPECT_TRUE(reparsed.errors.empty());
    EXPECT_EQ(print(reparsed.document), printed);
}

class ExpressionRoundTrip : public testing::TestWithParam<const char*> {};

// Compares dumps, not texts, because redundant parentheses may vanish in print while the grouping
// has to stay.
TEST_P(ExpressionRoundTrip, KeepsTheTree)
{
    const std::string text = std::string("M:\n    x: ") + GetParam() + "\n";
    const ExprPtr value = firstValue(text);
    ASSERT_TRUE(value);
    // Parses the text a second time, since firstValue gives only the expression and printing
    // starts from the document.
    const std::string printed = print(parseText(text).document);
    const ExprPtr reparsed = firstValue(printed);
    ASSERT_TRUE(reparsed) << printed;
    EXPECT_EQ(ExpressionDump::of(reparsed), ExpressionDump::of(value)) << printed;
}

// Several cases come in pairs that differ only in grouping, such as (-a).b and -(a.b), so a lost
// parenthesis changes the dump. The number cases need the dot of the access kept apart from the
// number, and names like `e,f` would split into two arguments without their backquotes.
INSTANTIATE_TEST_SUITE_P(Expressions, ExpressionRoundTrip,
                         testing::Values("(a + b) * c", "a - (b - c)", "(a - b) - c", "a / (b / c)",
                                         "(a * b) / c", "-(a + b)", "(-a).b", "-(a.b)", "(-a)(1)",
                                         "(a * b)[0]", "(1).x", "(.5).x", "(1.).x", "1.5 .x",
                                         "(1e3).x", "{1, {2, [3]}}", "f({a - (b + c)})",
                                         "`is`.`a b`", "`a#b`(`c:d`, `e,f`)", "- - -x",
                                         "a - -(b - c)", "\"\"\"a\nb\"\"\".c",
                                         "1 - 2 * (3 - 4) / (5 * 6)"));

struct TextCase {
    const char* text;
    const char* printed;
};

class PrintedText : public testing::TestWithParam<TextCase> {};

TEST_P(PrintedText, IsTheCanonicalForm)
{
    const Parsed parsed = parseText(GetParam().text);
    EXPECT_TRUE(parsed.errors.empty());
    EXPECT_EQ(print(parsed.document), GetParam().printed);
}

// In the first case both pairs of parentheses go, as * binds tighter than + anyway. (1).x prints
// with a space in place of the parentheses. The printed form has no line for delete or import, so
// a document holding just an import prints as empty text.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintedText,
    testing::Values(
        TextCase{"M:\n    x: ((a)) + (b * c)\n", "M:\n    x: a + b * c\n\n"},
        TextCase{"M:\n    x: (1).x\n", "M:\n    x: 1 .x\n\n"},
        TextCase{"M:\n    .`fn`: 1\n    `x y`.z is `T t`: 2\n",
                 "M:\n    .`fn`: 1\n    `x y`.z is `T t`: 2\n\n"},
        TextCase{"M:\n    fn `f g`(`a b`: `T t`.U[])\n", "M:\n    fn `f g`(`a b`: `T t`.U[])\n\n"},
        TextCase{"`const` is `is`:\n    `with` is A\n", "`const` is `is`:\n    `with` is A\n\n"},
        TextCase{"M:\n    with T\n    delete x\n", "M:\n    with T\n\n"},
        TextCase{"import \"a\"\n", ""}));

} // namespace
} // namespace velmora::test
