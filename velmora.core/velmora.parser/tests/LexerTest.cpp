/*
 * Checks what tokenize makes of source text by comparing whole token and error lists with
 * hand-written expectations. Table rows go through runCases, which calls lex on each text; lex
 * runs tokenize over a private buffer and copies tokens and reported errors into plain structs
 * that can be compared and printed. Positions are 1-based lines and byte columns, so a changed
 * text needs its columns recounted. Two tests stand outside the tables: one passes a null buffer,
 * the other lexes successive prefixes of a single text and computes the expected end position
 * itself.
 */
#include "velmora/Lexer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

using T = TokenType;

// Owned copy of the token fields the tests compare. The text is a string of its own because a Tok
// outlives the buffer that lex reads from.
struct Tok {
    TokenType kind;
    std::string text;
    std::uint64_t line;
    std::uint64_t column;

    // Memberwise equality, so a token with the right kind and text still fails when its line or
    // column is off by one.
    friend bool operator==(const Tok&, const Tok&) = default;
    // GoogleTest finds this operator when an EXPECT_EQ fails and prints the token through it
    // instead of dumping raw bytes. The kind appears as its enumerator's number, so look that up
    // in TokenType when reading a failure.
    friend std::ostream& operator<<(std::ostream& out, const Tok& t)
    {
        return out << static_cast<int>(t.kind) << " \"" << t.text << "\" " << t.line << ':'
                   << t.column;
    }
};

// An error reduced to its code and start position. Source id and end position are left out because
// lex checks them itself for each error.
struct Err {
    std::uint64_t code;
    std::uint64_t line;
    std::uint64_t column;

    friend bool operator==(const Err&, const Err&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Err& e)
    {
        return out << e.code << " at " << e.line << ':' << e.column;
    }
};

// Both results of one run. Tokens and errors stand in separate lists, so a case fixes the order
// within each list but not how errors interleave with tokens.
struct Lexed {
    std::vector<Tok> tokens;
    std::vector<Err> errors;
};

// Handed to tokenize and expected back from each reported error, which shows that the id is passed
// through unchanged.
const std::string kSourceId = "dir/m.velmora";

// Lexes a copy of the text held in a buffer of exactly its size, so that a read past the
// end is a heap overflow the address sanitizer reports. Checks what holds for every error.
Lexed lex(std::string_view text)
{
    // A vector holds no terminator. Passing a std::string's data instead would leave a readable
    // zero after the last byte, and a one-byte overrun would go unnoticed.
    const std::vector<char> buffer(text.begin(), text.end());
    ErrorReporter reporter;
    Lexed result;
    // The tokens are copied here while the buffer is alive. This loop must also come before the
    // one over the errors, since the call to tokenize is what fills the reporter.
    for (const Token& token : tokenize(buffer.data(), buffer.size(), kSourceId, reporter)) {
        result.tokens.push_back({token.kind, token.text, token.line, token.column});
    }
    // Errors are expected to mark a single position, with the end equal to the start. The checks
    // are EXPECT rather than ASSERT because GoogleTest's fatal assertions return without a value,
    // which does not compile in a function returning Lexed.
    for (const auto& error : reporter.getErrors()) {
        EXPECT_EQ(error->getSourceId(), kSourceId);
        EXPECT_EQ(error->getEndLine(), error->getLine());
        EXPECT_EQ(error->getEndColumn(), error->getColumn());
        result.errors.push_back({error->getErrorCode(), error->getLine(), error->getColumn()});
    }
    return result;
}

// One table row, filled by position: name, text, tokens, errors. The text is a std::string rather
// than a char pointer so that a row can contain a zero byte.
struct LexCase {
    const char* name;
    std::string text;
    std::vector<Tok> tokens; // EndOfInput included
    std::vector<Err> errors;
};

// Compares complete lists, so a surplus token or error fails a case just as a missing one does.
// Non-fatal checks let a wrong token list still show its errors and let later rows run.
void runCases(const std::vector<LexCase>& cases)
{
    for (const auto& c : cases) {
        // Adds the row's name to failures inside this iteration; without it they would all point
        // at the same two lines below.
        SCOPED_TRACE(c.name);
        const Lexed lexed = lex(c.text);
        EXPECT_EQ(lexed.tokens, c.tokens);
        EXPECT_EQ(lexed.errors, c.errors);
    }
}

TEST(LexerTest, EndOfInputStandsAfterTheLastByte)
{
    // The end token takes the position the next byte would have: two blanks after "a" put it at
    // 1:4, and a final newline puts it at 2:1. A comment yields no token, but the newline behind
    // it still counts, so "b" lands on 2:1.
    runCases({
        {"empty text", "", {{T::EndOfInput, "", 1, 1}}, {}},
        {"final newline", "a\n", {{T::Identifier, "a", 1, 1}, {T::EndOfInput, "", 2, 1}}, {}},
        {"trailing blanks", "a  ", {{T::Identifier, "a", 1, 1}, {T::EndOfInput, "", 1, 4}}, {}},
        {"comment to the end", "# note", {{T::EndOfInput, "", 1, 7}}, {}},
        {"comment keeps its newline",
         "a # c\nb",
         {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 2, 1}, {T::EndOfInput, "", 2, 2}},
         {}},
    });
}

// A null pointer with size zero needs its own test: lex passes an empty vector's data(), which may
// or may not be null.
TEST(LexerTest, EmptySourceWithoutBuffer)
{
    ErrorReporter reporter;
    const auto tokens = tokenize(nullptr, 0, kSourceId, reporter);
    // Fatal on purpose, as the next line indexes the first element.
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].kind, T::EndOfInput);
    EXPECT_TRUE(reporter.getErrors().empty());
}

TEST(LexerTest, PunctuationAndOperators)
{
    // The arrow needs its two bytes side by side. In "a- >b" the minus stands alone at 1:2 and the
    // ">" at 1:4 is dropped with an error, while "b" keeps its real column 5. A minus is also
    // split from a following digit, so "-2" is two tokens and the sign is left to whoever reads
    // them.
    runCases({
        {"single bytes",
         "(){}[]*+,/:",
         {{T::LeftParen, "(", 1, 1},
          {T::RightParen, ")", 1, 2},
          {T::LeftBrace, "{", 1, 3},
          {T::RightBrace, "}", 1, 4},
          {T::LeftBracket, "[", 1, 5},
          {T::RightBracket, "]", 1, 6},
          {T::Star, "*", 1, 7},
          {T::Plus, "+", 1, 8},
          {T::Comma, ",", 1, 9},
          {T::Slash, "/", 1, 10},
          {T::Colon, ":", 1, 11},
          {T::EndOfInput, "", 1, 12}},
         {}},
        {"arrow",
         "a->b",
         {{T::Identifier, "a", 1, 1},
          {T::Arrow, "->", 1, 2},
          {T::Identifier, "b", 1, 4},
          {T::EndOfInput, "", 1, 5}},
         {}},
        {"minus then unexpected >",
         "a- >b",
         {{T::Identifier, "a", 1, 1},
          {T::Minus, "-", 1, 2},
          {T::Identifier, "b", 1, 5},
          {T::EndOfInput, "", 1, 6}},
         {{10004, 1, 4}}},
        {"minus at the end", "-", {{T::Minus, "-", 1, 1}, {T::EndOfInput, "", 1, 2}}, {}},
        {"negative number",
         "-2",
         {{T::Minus, "-", 1, 1}, {T::Number, "2", 1, 2}, {T::EndOfInput, "", 1, 3}},
         {}},
        {"dot at the end",
         "a.",
         {{T::Identifier, "a", 1, 1}, {T::Dot, ".", 1, 2}, {T::EndOfInput, "", 1, 3}},
         {}},
        {"member access",
         "x.y",
         {{T::Identifier, "x", 1, 1},
          {T::Dot, ".", 1, 2},
          {T::Identifier, "y", 1, 3},
          {T::EndOfInput, "", 1, 4}},
         {}},
    });
}

TEST(LexerTest, IdentifiersAndKeywords)
{
    // Keywords match only as whole words in lower case: "iss", "_is" and "is_" stay identifiers.
    // Tabs and carriage returns advance the column by one like other bytes, so in "a\r\nb\r" the
    // end is at 2:3. A new keyword belongs in the first row, with the columns after it shifted.
    runCases({
        {"every keyword",
         "is becomes fn static true false operator const external import as trait with delete",
         {{T::Is, "is", 1, 1},
          {T::Becomes, "becomes", 1, 4},
          {T::Fn, "fn", 1, 12},
          {T::Static, "static", 1, 15},
          {T::True, "true", 1, 22},
          {T::False, "false", 1, 27},
          {T::Operator, "operator", 1, 33},
          {T::Const, "const", 1, 42},
          {T::External, "external", 1, 48},
          {T::Import, "import", 1, 57},
          {T::As, "as", 1, 64},
          {T::Trait, "trait", 1, 67},
          {T::With, "with", 1, 73},
          {T::Delete, "delete", 1, 78},
          {T::EndOfInput, "", 1, 84}},
         {}},
        {"keywords are case-sensitive and exact",
         "With Is iss _is is_",
         {{T::Identifier, "With", 1, 1},
          {T::Identifier, "Is", 1, 6},
          {T::Identifier, "iss", 1, 9},
          {T::Identifier, "_is", 1, 13},
          {T::Identifier, "is_", 1, 17},
          {T::EndOfInput, "", 1, 20}},
         {}},
        {"digits and underscores",
         "_a1_b2 x9",
         {{T::Identifier, "_a1_b2", 1, 1}, {T::Identifier, "x9", 1, 8}, {T::EndOfInput, "", 1, 10}},
         {}},
        {"tab is one column",
         "\ta\t\tb",
         {{T::Identifier, "a", 1, 2}, {T::Identifier, "b", 1, 5}, {T::EndOfInput, "", 1, 6}},
         {}},
        {"carriage return is one column",
         "a\r\nb\r",
         {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 2, 1}, {T::EndOfInput, "", 2, 3}},
         {}},
    });
}

TEST(LexerTest, BackquotedIdentifiers)
{
    // The token's text loses the backquotes but its position is that of the opening one, so the
    // text length does not give the width in the source: `is` has two letters and ends before
    // column 5. An empty name reports an error and still yields a token, whereas an unclosed name
    // yields only the error, placed where the newline or the end was met.
    runCases({
        {"keyword between backquotes",
         "`is`",
         {{T::Identifier, "is", 1, 1}, {T::EndOfInput, "", 1, 5}},
         {}},
        {"blanks and other bytes inside",
         "x `a b$` c",
         {{T::Identifier, "x", 1, 1},
          {T::Identifier, "a b$", 1, 3},
          {T::Identifier, "c", 1, 10},
          {T::EndOfInput, "", 1, 11}},
         {}},
        {"empty name is still appended",
         "``",
         {{T::Identifier, "", 1, 1}, {T::EndOfInput, "", 1, 3}},
         {{10021, 1, 1}}},
        {"empty name after other tokens",
         "a  ``",
         {{T::Identifier, "a", 1, 1}, {T::Identifier, "", 1, 4}, {T::EndOfInput, "", 1, 6}},
         {{10021, 1, 4}}},
        {"newline before the closing backquote",
         "`ab\nc",
         {{T::Identifier, "c", 2, 1}, {T::EndOfInput, "", 2, 2}},
         {{10017, 1, 4}}},
        {"end before the closing backquote", "`ab", {{T::EndOfInput, "", 1, 4}}, {{10017, 1, 4}}},
        {"lone backquote at the end", "`", {{T::EndOfInput, "", 1, 2}}, {{10017, 1, 2}}},
    });
}

TEST(LexerTest, OneLineStrings)
{
    // Unlike backquoted names, strings keep their quotes in the token text. A backslash escapes
    // nothing, so a quote right after one would close the string. An unclosed string gives no
    // token, and its error sits where the scan stopped: in the row with "abc the newline is at
    // column 7, hence 1:7. Lexing resumes on the next line.
    runCases({
        {"quotes are kept",
         "s \"a b\"",
         {{T::Identifier, "s", 1, 1}, {T::String, "\"a b\"", 1, 3}, {T::EndOfInput, "", 1, 8}},
         {}},
        {"backslash is an ordinary byte",
         "\"a\\b\" c",
         {{T::String, "\"a\\b\"", 1, 1}, {T::Identifier, "c", 1, 7}, {T::EndOfInput, "", 1, 8}},
         {}},
        {"empty string", "\"\"", {{T::String, "\"\"", 1, 1}, {T::EndOfInput, "", 1, 3}}, {}},
        {"newline before the closing quote",
         "x \"abc\ny",
         {{T::Identifier, "x", 1, 1}, {T::Identifier, "y", 2, 1}, {T::EndOfInput, "", 2, 2}},
         {{10017, 1, 7}}},
        {"end before the closing quote", "\"abc", {{T::EndOfInput, "", 1, 5}}, {{10017, 1, 5}}},
        {"lone quote at the end", "\"", {{T::EndOfInput, "", 1, 2}}, {{10017, 1, 2}}},
    });
}

TEST(LexerTest, MultilineStrings)
{
    // The token carries the line and column of its opening quotes, while what follows is placed by
    // the closing line: "three" and its quotes fill columns 1 to 8, so "x" is at 3:10. The first
    // three quotes in a row close the string. With four, the last one at column 8 opens a new
    // one-line string that runs into the end, hence the error at 1:9.
    runCases({
        {"three lines",
         "m \"\"\"one\ntwo\nthree\"\"\" x",
         {{T::Identifier, "m", 1, 1},
          {T::MultilineString, "\"\"\"one\ntwo\nthree\"\"\"", 1, 3},
          {T::Identifier, "x", 3, 10},
          {T::EndOfInput, "", 3, 11}},
         {}},
        {"empty",
         "\"\"\"\"\"\"",
         {{T::MultilineString, "\"\"\"\"\"\"", 1, 1}, {T::EndOfInput, "", 1, 7}},
         {}},
        {"ends at the first three quotes",
         "\"\"\"a\"\"\"\"",
         {{T::MultilineString, "\"\"\"a\"\"\"", 1, 1}, {T::EndOfInput, "", 1, 9}},
         {{10017, 1, 9}}},
        {"quotes inside",
         "\"\"\"a\"b\"\"c\"\"\"",
         {{T::MultilineString, "\"\"\"a\"b\"\"c\"\"\"", 1, 1}, {T::EndOfInput, "", 1, 13}},
         {}},
        {"unterminated", "\"\"\"abc", {{T::EndOfInput, "", 1, 7}}, {{10017, 1, 7}}},
        {"two closing quotes at the end",
         "\"\"\"ab\"\"",
         {{T::EndOfInput, "", 1, 8}},
         {{10017, 1, 8}}},
        {"one closing quote at the end",
         "\"\"\"ab\"",
         {{T::EndOfInput, "", 1, 7}},
         {{10017, 1, 7}}},
        {"only the opening quotes", "\"\"\"", {{T::EndOfInput, "", 1, 4}}, {{10017, 1, 4}}},
        {"unterminated over lines", "\"\"\"a\nb\n", {{T::EndOfInput, "", 3, 1}}, {{10017, 3, 1}}},
    });
}

TEST(LexerTest, ImportPaths)
{
    // Two kinds of failure recover alike by giving up the line. Without a quote after the at sign
    // the error is at the byte found instead, 1:2, and even a well-formed "a" string later on that
    // line is skipped. Without a closing quote the error is where the line or text ends. An at
    // sign as the last byte has a code of its own, 10014.
    runCases({
        {"whole token kept",
         "import @\"lib/a.velmora\"",
         {{T::Import, "import", 1, 1},
          {T::ImportPath, "@\"lib/a.velmora\"", 1, 8},
          {T::EndOfInput, "", 1, 24}},
         {}},
        {"at sign at the end",
         "x @",
         {{T::Identifier, "x", 1, 1}, {T::EndOfInput, "", 1, 4}},
         {{10014, 1, 4}}},
        {"no quote skips the rest of the line",
         "@x \"a\" b\nc",
         {{T::Identifier, "c", 2, 1}, {T::EndOfInput, "", 2, 2}},
         {{10004, 1, 2}}},
        {"no quote up to the end", "@x y", {{T::EndOfInput, "", 1, 5}}, {{10004, 1, 2}}},
        {"newline after the at sign",
         "@\na",
         {{T::Identifier, "a", 2, 1}, {T::EndOfInput, "", 2, 2}},
         {{10004, 1, 2}}},
        {"unterminated at the end", "@\"abc", {{T::EndOfInput, "", 1, 6}}, {{10017, 1, 6}}},
        {"unterminated before a newline",
         "@\"a\nb",
         {{T::Identifier, "b", 2, 1}, {T::EndOfInput, "", 2, 2}},
         {{10017, 1, 4}}},
        {"only the opening quote", "@\"", {{T::EndOfInput, "", 1, 3}}, {{10017, 1, 3}}},
    });
}

TEST(LexerTest, Numbers)
{
    // A dot followed by a digit starts a number even right after a name, so "x.5" is "x" and ".5",
    // not a member access. A number takes at most one dot: "1.2.3" splits into "1.2" and ".3". An
    // exponent may follow digits but not a bare trailing dot, so "1.e5" becomes "1." and the
    // identifier "e5".
    runCases({
        {"integer", "42", {{T::Number, "42", 1, 1}, {T::EndOfInput, "", 1, 3}}, {}},
        {"leading dot", ".5", {{T::Number, ".5", 1, 1}, {T::EndOfInput, "", 1, 3}}, {}},
        {"dots between names and digits",
         "x.5 1.x",
         {{T::Identifier, "x", 1, 1},
          {T::Number, ".5", 1, 2},
          {T::Number, "1.", 1, 5},
          {T::Identifier, "x", 1, 7},
          {T::EndOfInput, "", 1, 8}},
         {}},
        {"trailing dot at the end", "1.", {{T::Number, "1.", 1, 1}, {T::EndOfInput, "", 1, 3}}, {}},
        {"dot then exponent letter ends the number",
         "1.e5",
         {{T::Number, "1.", 1, 1}, {T::Identifier, "e5", 1, 3}, {T::EndOfInput, "", 1, 5}},
         {}},
        {"fraction and negative exponent",
         "1.25e-3",
         {{T::Number, "1.25e-3", 1, 1}, {T::EndOfInput, "", 1, 8}},
         {}},
        {"upper-case exponent", "2E10", {{T::Number, "2E10", 1, 1}, {T::EndOfInput, "", 1, 5}}, {}},
        {"leading dot with exponent",
         ".5e2",
         {{T::Number, ".5e2", 1, 1}, {T::EndOfInput, "", 1, 5}},
         {}},
        {"second fraction starts a new number",
         "1.2.3",
         {{T::Number, "1.2", 1, 1}, {T::Number, ".3", 1, 4}, {T::EndOfInput, "", 1, 6}},
         {}},
        {"digits then letters",
         "12abc",
         {{T::Number, "12", 1, 1}, {T::Identifier, "abc", 1, 3}, {T::EndOfInput, "", 1, 6}},
         {}},
    });
}

TEST(LexerTest, ExponentWithoutDigits)
{
    // The digits before the exponent letter survive as a number, and the rest up to a blank, tab,
    // newline or the end is dropped. A plus sign is not accepted: "1e+5x y" gives "1", an error at
    // the plus in column 3, and then "y" at column 7. The error marks the byte where a digit was
    // needed, so a minus moves it one further, as in "7e-x" at 1:4.
    runCases({
        {"plus in the exponent",
         "1e+5",
         {{T::Number, "1", 1, 1}, {T::EndOfInput, "", 1, 5}},
         {{10016, 1, 3}}},
        {"skips up to the next blank",
         "1e+5x y",
         {{T::Number, "1", 1, 1}, {T::Identifier, "y", 1, 7}, {T::EndOfInput, "", 1, 8}},
         {{10016, 1, 3}}},
        {"skips up to a tab",
         "7e-x\ty",
         {{T::Number, "7", 1, 1}, {T::Identifier, "y", 1, 6}, {T::EndOfInput, "", 1, 7}},
         {{10016, 1, 4}}},
        {"newline stays for the next line",
         "3.5ex\nb",
         {{T::Number, "3.5", 1, 1}, {T::Identifier, "b", 2, 1}, {T::EndOfInput, "", 2, 2}},
         {{10016, 1, 5}}},
        {"blank right after the letter",
         "4e b",
         {{T::Number, "4", 1, 1}, {T::Identifier, "b", 1, 4}, {T::EndOfInput, "", 1, 5}},
         {{10016, 1, 3}}},
        {"exponent letter at the end",
         "2.5E",
         {{T::Number, "2.5", 1, 1}, {T::EndOfInput, "", 1, 5}},
         {{10016, 1, 5}}},
        {"exponent minus at the end",
         "x 7e-",
         {{T::Identifier, "x", 1, 1}, {T::Number, "7", 1, 3}, {T::EndOfInput, "", 1, 6}},
         {{10016, 1, 6}}},
    });
}

TEST(LexerTest, UnexpectedBytesAreDroppedOneByOne)
{
    // Each rejected byte costs one error and one column, so a two-byte UTF-8 character gives two
    // errors and the "x" after it is at column 3. The zero-byte row passes its length explicitly,
    // because building a string from the bare literal would stop at the zero. Keep a non-hex
    // character after \xA4, or the escape would absorb it.
    runCases({
        {"dollar before a name",
         "$x",
         {{T::Identifier, "x", 1, 2}, {T::EndOfInput, "", 1, 3}},
         {{10004, 1, 1}}},
        {"dollar before a newline",
         "$\ny\nz",
         {{T::Identifier, "y", 2, 1}, {T::Identifier, "z", 3, 1}, {T::EndOfInput, "", 3, 2}},
         {{10004, 1, 1}}},
        {"several bytes",
         "a=!;b",
         {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 1, 5}, {T::EndOfInput, "", 1, 6}},
         {{10004, 1, 2}, {10004, 1, 3}, {10004, 1, 4}}},
        {"multi-byte character counts each byte",
         "\xC3\xA4x",
         {{T::Identifier, "x", 1, 3}, {T::EndOfInput, "", 1, 4}},
         {{10004, 1, 1}, {10004, 1, 2}}},
        {"zero byte inside the text",
         std::string("a\0b", 3),
         {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 1, 3}, {T::EndOfInput, "", 1, 4}},
         {{10004, 1, 2}}},
    });
}

// Every prefix of a text full of constructs that look ahead is lexed from a buffer of
// exactly its size: none may read past the end, and each ends in one EndOfInput placed
// just after the last byte.
TEST(LexerTest, EveryTruncationStaysInsideTheBuffer)
{
    // Cuts fall inside an exponent, between the quotes of a multiline string, after the at sign
    // and within the arrow. Even the full text holds errors, such as "1e" and the equals signs, so
    // the loop below does not compare the error list.
    const std::string text = "model M is `B`:\n\ta = 1.25e-3 # c\n\tb = \"\"\"x\n\"\"\" @\"p\" "
                             "c->d `e` 1e 2.x .5E- \"s\"";
    // The bound is inclusive, so both the empty prefix and the whole text are lexed.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const std::string_view prefix(text.data(), length);
        SCOPED_TRACE(std::string(prefix));
        const Lexed lexed = lex(prefix);
        // Expected end position, counted from the bytes alone and independently of the lexer. The
        // first 15 bytes end with the colon and give 1:16; the 16th is the newline and gives 2:1;
        // the tab after it gives 2:2.
        std::uint64_t line = 1;
        std::uint64_t column = 1;
        for (char byte : prefix) {
            if (byte == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // Must be fatal, since calling back() on an empty vector is undefined.
        ASSERT_FALSE(lexed.tokens.empty());
        EXPECT_EQ(lexed.tokens.back(), (Tok{T::EndOfInput, "", line, column}));
        // Looks at the tokens before the last one, so an end token appearing early is caught.
        // Writing the bound as i + 1 avoids subtracting from an unsigned size.
        for (std::size_t i = 0; i + 1 < lexed.tokens.size(); ++i) {
            EXPECT_NE(lexed.tokens[i].kind, T::EndOfInput);
        }
    }
}

} // namespace
} // namespace velmora
