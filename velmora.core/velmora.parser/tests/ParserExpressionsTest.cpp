// Expressions: precedence and associativity, postfix chains, brackets and the lines an
// expression may continue over, source ranges, and the bound on nesting.

#include "ParserTestSupport.h"

#include "velmora/ErrorFormatter.h"

#include <string>

namespace velmora::test {
namespace {

// One input expression and the prefix form its tree must dump to; the value is spliced in after
// "x: ", so it has to fit there as source text.
struct StructureCase {
    const char* value;
    const char* structure;
};

// googletest finds this overload by argument-dependent lookup when it prints a parameter. Going
// through PrintToString quotes the text and escapes its line breaks, so a value spanning lines
// still prints on one.
void PrintTo(const StructureCase& structureCase, std::ostream* out)
{
    *out << testing::PrintToString(std::string(structureCase.value));
}

class ExpressionStructure : public testing::TestWithParam<StructureCase> {};

TEST_P(ExpressionStructure, GroupsAsExpected)
{
    // firstValue records a failure of its own and answers null when there is no assignment, so the
    // check below has to stop the test before the dump dereferences it.
    const ExprPtr value = firstValue(std::string("M:\n    x: ") + GetParam().value + "\n");
    ASSERT_TRUE(value);
    EXPECT_EQ(ExpressionDump::of(value), GetParam().structure);
}

// Equal precedence groups to the left, so 1 - 2 - 3 is (1 - 2) - 3, and explicit parentheses
// override that. Unary minus binds tighter than * but looser than a postfix: -a * b negates a
// alone, while -a.b negates the whole access. Parentheses leave no node of their own, as ((x))
// shows.
INSTANTIATE_TEST_SUITE_P(Precedence, ExpressionStructure,
                         testing::Values(StructureCase{"1 - 2 - 3", "(- (- 1 2) 3)"},
                                         StructureCase{"1 + 2 * 3", "(+ 1 (* 2 3))"},
                                         StructureCase{"1 * 2 + 3", "(+ (* 1 2) 3)"},
                                         StructureCase{"8 / 4 / 2", "(/ (/ 8 4) 2)"},
                                         StructureCase{"1 - (2 - 3)", "(- 1 (- 2 3))"},
                                         StructureCase{"(a + b) * c", "(* (+ a b) c)"},
                                         StructureCase{"- - x", "(neg (neg x))"},
                                         StructureCase{"-a.b", "(neg (. a b))"},
                                         StructureCase{"-a * b", "(* (neg a) b)"},
                                         StructureCase{"a - -b", "(- a (neg b))"},
                                         StructureCase{"((x))", "x"}));

// Postfix operators apply from left to right, so each one wraps all that stands before it:
// a.b[0].c accesses c on the indexing of a.b. The space in "1 .x" keeps the dot out of the number,
// and a backquoted keyword reads as a plain name.
INSTANTIATE_TEST_SUITE_P(Postfix, ExpressionStructure,
                         testing::Values(StructureCase{"f(a)(b)", "(call (call f a) b)"},
                                         StructureCase{"f()", "(call f)"},
                                         StructureCase{"a.b[0].c", "(. ([] (. a b) 0) c)"},
                                         StructureCase{"a[1][2]", "([] ([] a 1) 2)"},
                                         StructureCase{"o.m(1, x + 2)", "(call (. o m) 1 (+ x 2))"},
                                         StructureCase{"(a + b).c", "(. (+ a b) c)"},
                                         StructureCase{"[1, [2]][0]", "([] [1 [2]] 0)"},
                                         StructureCase{"{1, a.b}", "{1 (. a b)}"},
                                         StructureCase{"[]", "[]"},
                                         StructureCase{"1 .x", "(. 1 x)"},
                                         StructureCase{"`is`", "is"},
                                         StructureCase{"true", "true"}));

// Inside an open bracket neither a line break nor the indentation of the next line ends the
// expression: the 3 of the array stands in the first column. The last case goes on after a string
// that itself spans two lines.
INSTANTIATE_TEST_SUITE_P(OverSeveralLines, ExpressionStructure,
                         testing::Values(StructureCase{"f(a,\n        b)", "(call f a b)"},
                                         StructureCase{"[1\n    , 2,\n3]", "[1 2 3]"},
                                         StructureCase{"{\n1,\n2\n}", "{1 2}"},
                                         StructureCase{"(a +\n        b)", "(+ a b)"},
                                         StructureCase{"(a\n    [1])", "([] a 1)"},
                                         StructureCase{"(f\n(1))", "(call f 1)"},
                                         StructureCase{"\"\"\"a\nb\"\"\" + \"c\"",
                                                       "(+ \"\"\"a\nb\"\"\" \"c\")"}));

TEST(ParserExpressions, OperatorNodesCoverTheirOperands)
{
    const ExprPtr value = firstValue("M:\n    x: (a + b) * c\n");
    ASSERT_TRUE(value && value->asBinaryOp());
    EXPECT_EQ(value->getStartToken().kind, TokenType::LeftParen);
    // Columns count from 1: four spaces, "x", ":" and a space fill columns 1 to 7, which puts the
    // parenthesis at 8.
    EXPECT_EQ(value->getStartToken().column, 8u);
    EXPECT_EQ(value->getEndToken().text, "c");
    // The sum's range includes its parentheses although they make no node, which is why the
    // product above starts at the parenthesis and not at a.
    const ExprPtr sum = value->asBinaryOp()->getLeft();
    EXPECT_EQ(sum->getStartToken().kind, TokenType::LeftParen);
    EXPECT_EQ(sum->getEndToken().kind, TokenType::RightParen);
}

TEST(ParserExpressions, PostfixNodesRunFromOperandToLastToken)
{
    const ExprPtr value = firstValue("M:\n    x: a.b(1)[2]\n");
    // The last postfix is the outermost node, so the test walks inwards from the indexing through
    // the call to the access. All of them begin at a or share its start; only the end token moves
    // back.
    ASSERT_TRUE(value && value->asIndexing());
    EXPECT_EQ(value->getStartToken().text, "a");
    EXPECT_EQ(value->getEndToken().kind, TokenType::RightBracket);
    const ExprPtr call = value->asIndexing()->getArray();
    EXPECT_EQ(call->getStartToken().text, "a");
    EXPECT_EQ(call->getEndToken().kind, TokenType::RightParen);
    const ExprPtr access = call->asCall()->getCallee();
    EXPECT_EQ(access->getEndToken().text, "b");
    // Negation is a prefix, so here the operator gives the start and the operand the end.
    const ExprPtr negated = firstValue("M:\n    x: -a\n");
    EXPECT_EQ(negated->getStartToken().kind, TokenType::Minus);
    EXPECT_EQ(negated->getEndToken().text, "a");
    const ExprPtr array = firstValue("M:\n    x: [1]\n");
    EXPECT_EQ(array->getStartToken().kind, TokenType::LeftBracket);
    EXPECT_EQ(array->getEndToken().kind, TokenType::RightBracket);
}

TEST(ParserExpressions, MultilineStringMovesTheLineToItsEnd)
{
    const Parsed parsed = parseText("M:\n    x: \"\"\"a\nb\"\"\"\n    y: 1\n");
    EXPECT_TRUE(parsed.errors.empty());
    EXPECT_EQ(print(parsed.document), "M:\n    x: \"\"\"a\nb\"\"\"\n    y: 1\n\n");
}

TEST(ParserExpressions, ImportPathValueBecomesStringBesideTheFile)
{
    const Parsed parsed = parseText("M:\n    x: @\"mesh.stl\"\n", "models/robot/Arm.velmora");
    ASSERT_TRUE(parsed.errors.empty());
    // The chain of casts is unchecked and relies on the text having exactly this shape: one model
    // whose first member is an assignment.
    const ExprPtr value = parsed.document->getMembers()[0]
                              ->asModelDeclaration()
                              ->getMembers()[0]
                              ->asVarAssignment()
                              ->getValue();
    // The import path arrives as an ordinary string constant: its file name is joined to the
    // directory of the source id, models/robot, and the token text keeps its quotes.
    const Token token = value->asConstant()->getToken();
    EXPECT_EQ(token.kind, TokenType::String);
    EXPECT_EQ(token.text, "\"models/robot/mesh.stl\"");
}

// Nesting past the bound is reported once as an invalid expression; the parser goes on
// with the next item and the tree stays shallow enough to walk.
struct NestingCase {
    // Used as the test name suffix, so it must be unique and made of letters and digits.
    const char* name;
    // Text repeated once per level before the innermost 1; `close` is repeated as often after it
    // and may be empty, as for unary minus.
    std::string open;
    std::string close;
};

class NestingBound : public testing::TestWithParam<NestingCase> {};

TEST_P(NestingBound, AcceptsTheBoundAndRefusesDeeperText)
{
    const NestingCase& nesting = GetParam();
    // The deepest repetition that is still accepted. TheNestingRefusalNamesTheBound refuses one
    // level more, so the two tests together fix the exact limit.
    const std::size_t allowed = Parser::maxNestingDepth - 1;
    const auto value = [&](std::size_t depth) {
        return "M:\n    x: " + repeat(nesting.open, depth) + "1" + repeat(nesting.close, depth) +
               "\n    y: 2\n";
    };
    const Parsed accepted = parseText(value(allowed));
    EXPECT_TRUE(accepted.errors.empty());
    // Printing must not add nesting: if the printed text went past the bound, the second parse
    // would drop x and the two texts would differ.
    EXPECT_EQ(print(parseText(print(accepted.document)).document), print(accepted.document));

    const Parsed refused = parseText(value(100000));
    // A single error for 100000 levels shows that the parser does not report again for each level
    // it leaves or for the closing brackets left over.
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0].code, 10027u);
    // The whole assignment to x is dropped, not cut short, and reading resumes at y.
    EXPECT_EQ(print(refused.document), "M:\n    y: 2\n\n");
}

// In "f(", "a[" and "1 - (" the bracket comes with a callee, an array or an operator, yet a
// repetition must still count as one level, since all kinds share the same accepted depth.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NestingBound,
    testing::Values(NestingCase{"Parentheses", "(", ")"}, NestingCase{"Arrays", "[", "]"},
                    NestingCase{"Initializers", "{", "}"}, NestingCase{"Calls", "f(", ")"},
                    NestingCase{"Indexing", "a[", "]"}, NestingCase{"UnaryMinus", "-", ""},
                    NestingCase{"RightOperands", "1 - (", ")"}),
    [](const auto& testInfo) { return testInfo.param.name; });

// These chains open no nested brackets, but each link wraps the tree before it: 1 + 1 + 1 is (+ (+
// 1 1) 1). The tree therefore gets as deep as the chain is long, and a walk over it would recurse
// that far.
TEST(ParserExpressions, LongChainsAreBoundedToo)
{
    const std::vector<std::pair<std::string, std::string>> chains = {
        {"1", " + 1"}, {"a", ".b"}, {"f", "()"}, {"a", "[0]"}, {"1", " * 2"}};
    for (const auto& [head, link] : chains) {
        const Parsed refused =
            parseText("M:\n    x: " + head + repeat(link, 100000) + "\n    y: 2\n");
        ASSERT_EQ(refused.errors.size(), 1u) << link;
        EXPECT_EQ(refused.errors[0].code, 10027u);
        EXPECT_EQ(print(refused.document), "M:\n    y: 2\n\n");
        // The head adds no level, so maxNestingDepth - 1 links are accepted, the same count as for
        // brackets.
        const Parsed accepted =
            parseText("M:\n    x: " + head + repeat(link, Parser::maxNestingDepth - 1) + "\n");
        EXPECT_TRUE(accepted.errors.empty()) << link;
    }
}

TEST(ParserExpressions, NestedBlocksAreBounded)
{
    std::string text = "M:\n";
    // Every block is indented one space more than the one around it, so each line opens a block
    // inside the previous one, up to twice the bound.
    for (std::size_t level = 1; level <= 2 * Parser::maxNestingDepth; ++level) {
        text += std::string(level, ' ') + "a:\n";
    }
    // b sits one space deeper than the last block and gives it a member. N returns to the first
    // column and so closes all blocks at once.
    text += std::string(2 * Parser::maxNestingDepth + 1, ' ') + "b: 1\nN\n";
    const Parsed parsed = parseText(text);
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].code, 10027u);
    const auto& members = parsed.document->getMembers();
    // M stays in the document despite the refused blocks, and N is read as a model of its own, not
    // swallowed by the recovery.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1]->asModelDeclaration()->getName(), "N");
}

// The refusal of text nested past the bound names the bound.
TEST(ParserExpressions, TheNestingRefusalNamesTheBound)
{
    // The test calls the parser directly because parseText keeps only code, line and column, while
    // the formatter needs the error itself.
    ErrorReporter reporter;
    Parser::parse("M:\n    x: " + repeat("(", Parser::maxNestingDepth) + "1" +
                      repeat(")", Parser::maxNestingDepth) + "\n",
                  "m.velmora", reporter);
    ASSERT_EQ(reporter.getErrors().size(), 1u);
    // The first parenthesis stands in column 8 and the last in column 7 + maxNestingDepth, so the
    // error points at the 1 behind them. With a bound of 100 that would be column 108.
    EXPECT_EQ(ErrorFormatter().format(*reporter.getErrors()[0]),
              "m.velmora:2:" + std::to_string(8 + Parser::maxNestingDepth) +
                  " Nested deeper than " + std::to_string(Parser::maxNestingDepth) +
                  " levels of brackets, operators and indented blocks");
}

} // namespace
} // namespace velmora::test
