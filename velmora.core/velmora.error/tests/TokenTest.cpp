/*
 * Pins down what other code can rely on in a token: the numbers of its kinds, the fields its
 * factories fill in, the end position worked out from its text, and the spelling of the keyword
 * kinds. The larger tests run through tables of cases. SCOPED_TRACE puts the case's name into a
 * failure message, and the EXPECT checks let the remaining cases run after one has failed.
 */
#include "velmora/Token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(TokenTest, DefaultTokenIsUnsetAtNoPosition)
{
    const Token token;
    EXPECT_EQ(token.kind, TokenType::Unset);
    EXPECT_EQ(static_cast<int>(token.kind), 35);
    EXPECT_TRUE(token.text.empty());
    EXPECT_EQ(token.line, 0u);
    EXPECT_EQ(token.column, 0u);
}

TEST(TokenTest, KindsKeepTheirNumbers)
{
    // A kind inserted ahead of one of these shifts its number and fails here. The loop in the last
    // test counts from 19 to 32, so it depends on Is and Delete keeping these two numbers.
    EXPECT_EQ(static_cast<int>(TokenType::LeftParen), 0);
    EXPECT_EQ(static_cast<int>(TokenType::Arrow), 13);
    EXPECT_EQ(static_cast<int>(TokenType::Number), 18);
    EXPECT_EQ(static_cast<int>(TokenType::Is), 19);
    EXPECT_EQ(static_cast<int>(TokenType::Delete), 32);
    EXPECT_EQ(static_cast<int>(TokenType::EndOfInput), 33);
    EXPECT_EQ(static_cast<int>(TokenType::None), 36);
    EXPECT_EQ(sizeof(TokenType), 4u);
}

struct FactoryCase {
    const char* name;
    Token token;
    TokenType kind;
    std::string text;
};

TEST(TokenTest, FactoriesMakeTokensWithoutPosition)
{
    const std::vector<FactoryCase> cases{
        {"fromBool(true)", Token::fromBool(true), TokenType::True, "true"},
        {"fromBool(false)", Token::fromBool(false), TokenType::False, "false"},
        {"none", Token::none(), TokenType::None, ""},
        {"identifier", Token::identifier("wheel"), TokenType::Identifier, "wheel"},
        {"stringLiteral", Token::stringLiteral("\"a b\""), TokenType::String, "\"a b\""},
        {"keyword Is", Token::keyword(TokenType::Is), TokenType::Is, "is"},
        {"keyword Becomes", Token::keyword(TokenType::Becomes), TokenType::Becomes, "becomes"},
        {"keyword Fn", Token::keyword(TokenType::Fn), TokenType::Fn, "fn"},
        {"keyword Static", Token::keyword(TokenType::Static), TokenType::Static, "static"},
        {"keyword Operator", Token::keyword(TokenType::Operator), TokenType::Operator, "operator"},
        {"keyword Const", Token::keyword(TokenType::Const), TokenType::Const, "const"},
        {"keyword As", Token::keyword(TokenType::As), TokenType::As, "as"},
        {"keyword Trait", Token::keyword(TokenType::Trait), TokenType::Trait, "trait"},
        {"keyword With", Token::keyword(TokenType::With), TokenType::With, "with"},
        // Kinds outside the nine keyword texts keep their kind but get no text.
        {"keyword True", Token::keyword(TokenType::True), TokenType::True, ""},
        {"keyword False", Token::keyword(TokenType::False), TokenType::False, ""},
        {"keyword External", Token::keyword(TokenType::External), TokenType::External, ""},
        {"keyword Import", Token::keyword(TokenType::Import), TokenType::Import, ""},
        {"keyword Delete", Token::keyword(TokenType::Delete), TokenType::Delete, ""},
        {"keyword Identifier", Token::keyword(TokenType::Identifier), TokenType::Identifier, ""},
        {"keyword Colon", Token::keyword(TokenType::Colon), TokenType::Colon, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.token.kind, c.kind);
        EXPECT_EQ(c.token.text, c.text);
        EXPECT_EQ(c.token.line, 0u);
        EXPECT_EQ(c.token.column, 0u);
    }
}

struct EndCase {
    const char* name;
    Token token;
    SourcePosition end;
};

TEST(TokenTest, TokenEndFollowsTheText)
{
    const std::vector<EndCase> cases{
        {"one line", {TokenType::Identifier, "abc", 3, 5}, {3, 8}},
        {"empty text", {TokenType::EndOfInput, "", 4, 1}, {4, 1}},
        {"multi-byte character counts bytes", {TokenType::String, "\"\xC3\xA4\"", 1, 1}, {1, 5}},
        {"multi-line string", {TokenType::MultilineString, "\nabcd", 2, 10}, {3, 5}},
        {"multi-line string ending in newline",
         {TokenType::MultilineString, "\"\"\"a\n\"\"\"\n", 1, 4},
         {3, 1}},
        {"line feed in a one-line kind is not walked", {TokenType::String, "a\nb", 1, 1}, {1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokenEnd(c.token), c.end);
    }
}

TEST(TokenTest, KeywordTextCoversExactlyTheKeywordKinds)
{
    // keywordText knows spellings that Token::keyword leaves out: External and Delete have a text
    // here, while the factory test expects an empty token text for both.
    EXPECT_EQ(keywordText(TokenType::External), "external");
    EXPECT_EQ(keywordText(TokenType::Delete), "delete");
    EXPECT_TRUE(keywordText(TokenType::Identifier).empty());
    EXPECT_TRUE(keywordText(TokenType::EndOfInput).empty());
    // The range takes in the 14 kinds from Is (19) to Delete (32); the number streamed at the end
    // tells which of them has no text.
    for (int kind = 19; kind <= 32; ++kind) {
        EXPECT_FALSE(keywordText(static_cast<TokenType>(kind)).empty()) << kind;
    }
}

} // namespace
} // namespace velmora
