// Every syntax error code the parser raises: where it is placed, and what of the text
// survives the recovery (shown as the printed document).

#include "ParserTestSupport.h"

#include "velmora/LogCapture.h"

namespace velmora::test {
namespace {

struct ErrorCase {
    const char* text;
    std::vector<At> errors;
    const char* survives;
};

void PrintTo(const ErrorCase& errorCase, std::ostream* out)
{
    *out << testing::PrintToString(std::string(errorCase.text));
}

class ParserErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParserErrors, ReportsAtPositionAndRecovers)
{
    const ErrorCase& errorCase = GetParam();
    log::LogCapture capture(spdlog::level::err);
    const Parsed parsed = parseText(errorCase.text);
    EXPECT_EQ(parsed.errors, errorCase.errors);
    EXPECT_EQ(print(parsed.document), errorCase.survives);
    EXPECT_TRUE(capture.texts().empty()) << "the parser never runs past the end of its tokens";
}

INSTANTIATE_TEST_SUITE_P(
    ModelBodies, ParserErrors,
    testing::Values(
        // 10002: a body of deletions alone; the declaration is kept.
        ErrorCase{"M:\n    delete x\n", {{10002, 3, 1}}, "M\n\n"},
        // 10003: no indented body after ":"; the declaration is dropped.
        ErrorCase{"A is B:\nC\n", {{10003, 2, 1}}, "C\n\n"}, ErrorCase{"M:\n", {{10003, 2, 1}}, ""},
        ErrorCase{"M: x\n", {{10003, 1, 4}}, ""},
        // 10007: a body item of the wrong form is skipped with its indented lines.
        ErrorCase{"M:\n    5\n        6\n    x: 1\n", {{10007, 2, 5}}, "M:\n    x: 1\n\n"},
        // 10012: an identifier without "is", "becomes", ":" or ".".
        ErrorCase{"M:\n    x 1\n    y: 2\n", {{10012, 2, 7}}, "M:\n    y: 2\n\n"},
        ErrorCase{"M:\n    x\n", {{10012, 2, 7}}, "M\n\n"},
        // Items need not line up: every column right of the declaration belongs to the body.
        ErrorCase{"M:\n  x: 1\n      y: 2\n", {}, "M:\n    x: 1\n    y: 2\n\n"}));

INSTANTIATE_TEST_SUITE_P(
    Headers, ParserErrors,
    testing::Values(
        // 10006: an indented top-level item is still parsed.
        ErrorCase{"  M\n", {{10006, 1, 3}}, "M\n\n"},
        // 10007: no declaration name drops the line; junk after a name keeps the model.
        ErrorCase{"5 x\n    y\nM\n", {{10007, 1, 1}}, "M\n\n"},
        ErrorCase{"M x\n", {{10007, 1, 3}}, "M\n\n"},
        // 10010: "is" without a model reference keeps the name.
        ErrorCase{"M is\n", {{10010, 1, 6}}, "M\n\n"},
        ErrorCase{"M is A.\n", {{10005, 1, 8}}, "M\n\n"},
        // 10014: the text ends right after a name.
        ErrorCase{"Foo", {{10014, 1, 4}}, "Foo\n\n"},
        // 10015: an array-typed header without ":" is dropped.
        ErrorCase{"M is Real[]\nN\n", {{10015, 1, 12}}, "N\n\n"},
        // 10020: a qualifier alone on its line, or before a document-level variable.
        ErrorCase{"const\nM\n", {{10020, 1, 1}}, "M\n\n"},
        ErrorCase{"const x is Real: 1\nM\n", {{10020, 1, 1}}, "M\n\n"},
        ErrorCase{"trait T is A\n", {}, "trait T is A\n\n"}));

INSTANTIATE_TEST_SUITE_P(
    DocumentLevelVariables, ParserErrors,
    testing::Values(ErrorCase{"x is Real: 1\n", {}, "x is Real: 1\n"},
                    ErrorCase{"x is Real[]: [1, 2]\n", {}, "x is Real[]: [1, 2]\n"},
                    // The value must stand on the name's line; the variable stays without one.
                    ErrorCase{"x is Real[]:\n  1\n", {{10008, 1, 2}}, "x is Real[]\n"},
                    ErrorCase{"x is Real[]:\ny\n", {{10011, 1, 14}}, "x is Real[]\ny\n\n"},
                    // The text ending on the name's line is a token that starts no value.
                    ErrorCase{"x is Real[]:", {{10016, 1, 13}}, "x is Real[]\n"},
                    ErrorCase{"x is Real: 1 2\n", {{10016, 1, 14}}, "x is Real\n"},
                    ErrorCase{"x is Real[]:\n  ", {{10014, 1, 2}}, "x is Real[]\n"}));

INSTANTIATE_TEST_SUITE_P(
    Assignments, ParserErrors,
    testing::Values(
        // 10005: a dotted target without a name after ".".
        ErrorCase{"M:\n    a.(: 2\n    b: 1\n", {{10005, 2, 7}}, "M:\n    b: 1\n\n"},
        // 10008 and 10014: the target ends its line or the text.
        ErrorCase{"M:\n    x.y\n    z: 1\n", {{10008, 2, 8}}, "M:\n    z: 1\n\n"},
        ErrorCase{"M:\n    x.\n    z: 1\n", {{10005, 2, 7}}, "M:\n    z: 1\n\n"},
        ErrorCase{"M:\n    x.y", {{10014, 2, 8}}, "M\n\n"},
        ErrorCase{"M:\n    x is Real[\n", {{10008, 2, 15}}, "M\n\n"},
        ErrorCase{"M:\n    x is Real[5]\n", {{10007, 2, 15}}, "M\n\n"},
        // 10011: ":" without a value; a keyword and type keep the assignment.
        ErrorCase{"M:\n    x:\n", {{10011, 2, 8}}, "M\n\n"},
        ErrorCase{"M:\n    x:", {{10016, 2, 7}}, "M\n\n"},
        ErrorCase{"M:\n    x is Real:", {{10016, 2, 15}}, "M:\n    x is Real\n\n"},
        ErrorCase{"M:\n    x is Real:\n", {{10011, 2, 16}}, "M:\n    x is Real\n\n"},
        // 10013: "is" without a type.
        ErrorCase{"M:\n    x is\n", {{10013, 2, 10}}, "M\n\n"},
        ErrorCase{"M:\n    x becomes: 1\n", {{10013, 2, 15}}, "M\n\n"},
        // 10007: tokens after a declaration without ":".
        ErrorCase{"M:\n    x is Real y\n", {{10007, 2, 15}}, "M\n\n"},
        // 10016: tokens after a value; the value is dropped, the typed declaration kept.
        ErrorCase{"M:\n    x: 1 2\n", {{10016, 2, 10}}, "M\n\n"},
        ErrorCase{"M:\n    x is Real: 1 2\n    y: 3\n",
                  {{10016, 2, 18}},
                  "M:\n    x is Real\n    y: 3\n\n"},
        // 10007 in a nested block ends the block; what was built stays.
        ErrorCase{"M:\n    a:\n        .k: 1\n        5\n        b: 2\n    c: 3\n",
                  {{10007, 4, 9}},
                  "M:\n    a:\n        .k: 1\n\n    c: 3\n\n"}));

INSTANTIATE_TEST_SUITE_P(
    Methods, ParserErrors,
    testing::Values(ErrorCase{"M:\n    fn f(a: Real\n        )\n", {{10008, 2, 17}}, "M\n\n"},
                    ErrorCase{"M:\n    fn (a: Real)\n", {{10005, 2, 8}}, "M\n\n"},
                    ErrorCase{"M:\n    fn\n    x: 1\n", {{10005, 2, 8}}, "M:\n    x: 1\n\n"},
                    ErrorCase{"M:\n    fn f(1: Real)\n", {{10005, 2, 10}}, "M\n\n"},
                    ErrorCase{"M:\n    fn f(a\n", {{10005, 2, 11}}, "M\n\n"},
                    ErrorCase{"M:\n    fn f(a Real)\n", {{10015, 2, 12}}, "M\n\n"},
                    ErrorCase{"M:\n    fn f(a:)\n", {{10013, 2, 12}}, "M\n\n"},
                    ErrorCase{"M:\n    fn f\n", {{10007, 2, 9}}, "M\n\n"},
                    ErrorCase{"M:\n    fn f(a: Real x)\n", {{10007, 2, 18}}, "M\n\n"},
                    ErrorCase{"M:\n    fn f(", {{10014, 2, 10}}, "M\n\n"},
                    ErrorCase{"M:\n    fn f() ->\n", {{10009, 2, 16}}, "M\n\n"},
                    ErrorCase{"M:\n    static\n    x: 1\n", {{10008, 2, 11}}, "M:\n    x: 1\n\n"},
                    ErrorCase{"M:\n    static x\n", {{10007, 2, 12}}, "M\n\n"},
                    ErrorCase{"M:\n    fn f(a: Real, b: V[],) -> R\n",
                              {},
                              "M:\n    fn f(a: Real, b: V[]) -> R\n\n"}));

INSTANTIATE_TEST_SUITE_P(
    OperatorsImportsAnnotationsTraits, ParserErrors,
    testing::Values(
        ErrorCase{"operator x(a: Real)\nM\n", {{10018, 1, 10}}, "M\n\n"},
        ErrorCase{"operator + a\n", {{10007, 1, 11}}, ""},
        ErrorCase{"operator -(a: V) ->\n", {{10009, 1, 22}}, ""},
        ErrorCase{"operator *(a: V, b: V) -> V\n", {}, "operator *(a: V, b: V) -> V\n"},
        ErrorCase{"import x\n", {{10007, 1, 8}}, ""},
        ErrorCase{"import \"x\" as\nM\n", {{10005, 1, 15}}, "M\n\n"},
        ErrorCase{"import \"x\" as a.\n", {{10005, 1, 17}}, ""},
        ErrorCase{"import \"x\":\n    .k: 1\n    .l: a\nM\n", {{10019, 3, 9}}, "M\n\n"},
        // Annotations of an import stand on later lines; one on the import's line is left over.
        ErrorCase{"import \"x\": .k: 1\nM\n", {{10006, 1, 13}, {10007, 1, 13}}, "M\n\n"},
        // Annotations: a missing key, a missing ":", tokens after the value, a value that is no literal.
        ErrorCase{"M:\n    .\n    x: 1\n", {{10005, 2, 6}}, "M:\n    x: 1\n\n"},
        ErrorCase{"M:\n    .k 1\n", {{10015, 2, 7}}, "M\n\n"},
        ErrorCase{"M:\n    .k: 1 2\n", {{10016, 2, 11}}, "M\n\n"},
        ErrorCase{"M:\n    .k:", {{10016, 2, 8}}, "M\n\n"},
        ErrorCase{"M:\n    .k:\n    x: 1\n", {{10016, 2, 8}}, "M:\n    x: 1\n\n"},
        ErrorCase{"M:\n    .k: a\n", {{10019, 2, 9}}, "M\n\n"},
        ErrorCase{"M:\n    .k: 1 + 2\n", {{10019, 2, 9}}, "M\n\n"},
        ErrorCase{"M:\n    .k: -2.5\n    .s: \"x\"\n", {}, "M:\n    .k: -2.5\n    .s: \"x\"\n\n"},
        // Traits and deletions.
        ErrorCase{"M:\n    with\n    x: 1\n", {{10005, 2, 10}}, "M:\n    x: 1\n\n"},
        ErrorCase{"M:\n    delete a.\n    x: 1\n", {{10005, 2, 14}}, "M:\n    x: 1\n\n"},
        ErrorCase{"M:\n    with T\n", {}, "M:\n    with T\n\n"}));

INSTANTIATE_TEST_SUITE_P(
    Expressions, ParserErrors,
    testing::Values(
        ErrorCase{"M:\n    x: [1, 2,]\n", {{10016, 2, 14}}, "M\n\n"},
        ErrorCase{"M:\n    x: f(1,)\n", {{10016, 2, 12}}, "M\n\n"},
        ErrorCase{"M:\n    x: {1,}\n", {{10016, 2, 11}}, "M\n\n"},
        ErrorCase{"M:\n    x: (1\n", {{10016, 2, 10}}, "M\n\n"},
        ErrorCase{"M:\n    x: [1\n", {{10016, 2, 10}}, "M\n\n"},
        ErrorCase{"M:\n    x: f(1\n", {{10016, 2, 11}}, "M\n\n"},
        ErrorCase{"M:\n    x: a.\n", {{10016, 2, 10}}, "M\n\n"},
        ErrorCase{"M:\n    x: a +\n        b\n", {{10016, 2, 11}}, "M\n\n"},
        ErrorCase{"M:\n    x: a[1\n", {{10016, 2, 11}}, "M\n\n"},
        ErrorCase{"M:\n    x: a[1 2]\n", {{10007, 2, 12}}, "M\n\n"},
        ErrorCase{"M:\n    x: (a]\n", {{10016, 2, 10}}, "M\n\n"},
        ErrorCase{"M:\n    x: *\n", {{10016, 2, 8}}, "M\n\n"},
        // Inside brackets a token that starts no expression is placed on the current line.
        ErrorCase{"M:\n    x: (1 +\n        *)\n", {{10016, 2, 9}}, "M\n\n"},
        // Just after a previous multi-line string: its column plus the length of its text.
        ErrorCase{"M:\n    x: f(\"\"\"a\nbc\"\"\"\n", {{10016, 2, 20}}, "M\n\n"},
        // A comma of an argument list must stand where the argument before it ended.
        ErrorCase{"M:\n    x: f(a\n        , b)\n", {{10016, 2, 11}}, "M\n\n"}));

// An error either spans one token (from its first byte to just after its last) or is
// zero-width at one position.
struct SpanCase {
    std::string text;
    std::uint64_t code;
    SourcePosition from;
    SourcePosition to;
};

void PrintTo(const SpanCase& spanCase, std::ostream* out)
{
    *out << testing::PrintToString(spanCase.text.substr(0, 40));
}

class ErrorSpans : public testing::TestWithParam<SpanCase> {};

TEST_P(ErrorSpans, CoverTheTokenOrNothing)
{
    const SpanCase& spanCase = GetParam();
    ErrorReporter reporter;
    Parser::parse(spanCase.text, "<no file>", reporter);
    ASSERT_EQ(reporter.getErrors().size(), 1u);
    const auto& error = reporter.getErrors()[0];
    EXPECT_EQ(error->getErrorCode(), spanCase.code);
    EXPECT_EQ((SourcePosition{error->getLine(), error->getColumn()}), spanCase.from);
    EXPECT_EQ((SourcePosition{error->getEndLine(), error->getEndColumn()}), spanCase.to);
}

INSTANTIATE_TEST_SUITE_P(Spans, ErrorSpans,
                         testing::Values(SpanCase{"A is B:\nCd\n", 10003, {2, 1}, {2, 3}},
                                         SpanCase{"  Mo\n", 10006, {1, 3}, {1, 5}},
                                         SpanCase{"const\nM\n", 10020, {1, 1}, {1, 6}},
                                         SpanCase{"Foo", 10014, {1, 4}, {1, 4}},
                                         SpanCase{"M:\n    delete x\n", 10002, {3, 1}, {3, 1}},
                                         SpanCase{"M:\n    x.(: 2\n", 10005, {2, 7}, {2, 8}},
                                         SpanCase{
                                             "M:\n    fn f(a Real)\n", 10015, {2, 12}, {2, 16}},
                                         SpanCase{"M:\n    .k: ab + 2\n", 10019, {2, 9}, {2, 11}},
                                         SpanCase{"M:\n    x: a[1 23]\n", 10007, {2, 12}, {2, 14}},
                                         SpanCase{"M:\n    x 1\n", 10012, {2, 7}, {2, 7}},
                                         SpanCase{"M:\n    x.y\nN\n", 10008, {2, 8}, {2, 8}},
                                         SpanCase{"M:\n    x: [1, 2,]\n", 10016, {2, 14}, {2, 14}},
                                         SpanCase{"x is Real: 1 2\n", 10016, {1, 14}, {1, 14}}));

// Text nested one level past the bound is refused at its first token past it.
std::string blocksOfDepth(std::size_t depth)
{
    std::string text = "M:\n";
    for (std::size_t level = 1; level < depth; ++level) {
        text += std::string(4 * level, ' ') + "a:\n";
    }
    return text + std::string(4 * depth, ' ') + "b: 1\n";
}

constexpr std::uint64_t bound = Parser::maxNestingDepth;

// The value after "x: " begins in column 8 of line 2; the block of line k + 1 in column 4k + 1;
// a line that goes on inside brackets in column 9.
INSTANTIATE_TEST_SUITE_P(PastTheNestingBound, ErrorSpans,
                         testing::Values(SpanCase{blocksOfDepth(bound + 2),
                                                  10027,
                                                  {bound + 3, 4 * bound + 9},
                                                  {bound + 3, 4 * bound + 10}},
                                         SpanCase{"M:\n    x: " + repeat("(", bound) + "1" +
                                                      repeat(")", bound) + "\n",
                                                  10027,
                                                  {2, 8 + bound},
                                                  {2, 9 + bound}},
                                         SpanCase{"M:\n    x: " + repeat("(\n        ", bound) +
                                                      "1" + repeat(")", bound) + "\n",
                                                  10027,
                                                  {2 + bound, 9},
                                                  {2 + bound, 10}},
                                         SpanCase{"M:\n    x: 1" + repeat(" + 1", bound) + "\n",
                                                  10027,
                                                  {2, 4 * bound + 6},
                                                  {2, 4 * bound + 7}}));

// The text is lexed as it is parsed, holding a short stretch of tokens at a time. A text far
// longer than that stretch keeps the order of a text lexed whole: its lexical faults before its
// syntax errors, though the fault lies thousands of lines after the first syntax error. A name
// of more tokens than the stretch holds is read whole.
TEST(ParserErrorOrder, LongTextReportsLexicalFaultsFirstAndReadsLongNamesWhole)
{
    constexpr int lines = 3000;
    constexpr int names = 1500;
    std::string text = "M:\n    x 1\n";
    for (int i = 0; i < lines; ++i) {
        text += "    y" + std::to_string(i) + ": " + std::to_string(i) + "\n";
    }
    text += "    z: 1 $ 2\n    w is A";
    for (int i = 0; i < names; ++i) {
        text += ".b" + std::to_string(i);
    }
    text += "\n";

    const Parsed parsed = parseText(text);

    const std::uint64_t faultLine = lines + 3;
    EXPECT_EQ(parsed.errors,
              (std::vector<At>{{10004, faultLine, 10}, {10012, 2, 7}, {10016, faultLine, 12}}));
    const auto model = parsed.document->getMembers().at(0)->asModelDeclaration();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->getMembers().size(), static_cast<std::size_t>(lines + 1));
    const auto last = model->getMembers().back()->asVarAssignment();
    ASSERT_TRUE(last);
    ASSERT_EQ(last->getTypeSegments().size(), static_cast<std::size_t>(names + 1));
    EXPECT_EQ(last->getTypeSegments().back().text, "b" + std::to_string(names - 1));
    EXPECT_EQ(last->getTypeSegments().back().line, faultLine + 1);
}

} // namespace
} // namespace velmora::test
