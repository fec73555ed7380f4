/*
 * Checks how lists of name tokens are turned into dotted text: whole, without the last name, or
 * cut to a leading count. The cases build tokens from plain strings and compare the joined result.
 * Names that themselves hold a dot or a backquote are quoted, so the joined text still tells where
 * one name ends.
 */
#include "velmora/Segments.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::vector<Token> tokens(const std::vector<std::string>& names)
{
    std::vector<Token> result;
    for (const auto& name : names) {
        result.push_back(Token::identifier(name));
    }
    return result;
}

TEST(Segments, JoinsTokenTextsWithDots)
{
    struct Case {
        std::vector<std::string> names;
        std::string all;
        std::string exceptLast;
    };
    // A single name leaves nothing once the last is dropped, so exceptLast is empty just as for no
    // names at all.
    const std::vector<Case> cases = {
        {{}, "", ""},
        {{"a"}, "a", ""},
        {{"a", "b"}, "a.b", "a"},
        {{"a", "b", "c"}, "a.b.c", "a.b"},
        {{"", "b"}, ".b", ""},
        // A name holding a dot or a backquote goes between backquotes, its backquotes doubled,
        // so that no two lists of names join alike.
        {{"a.b"}, "`a.b`", ""},
        {{"a.b", "c"}, "`a.b`.c", "`a.b`"},
        {{"a", "b.c"}, "a.`b.c`", "a"},
        {{"a`b"}, "`a``b`", ""},
        {{"`a", "b`"}, "```a`.`b```", "```a`"},
        {{"`a.b`"}, "```a.b```", ""},
    };
    for (const auto& c : cases) {
        const auto segments = tokens(c.names);
        EXPECT_EQ(segmentsToString(segments), c.all);
        EXPECT_EQ(segmentsToStringExceptLast(segments), c.exceptLast);
    }
}

TEST(Segments, FirstCountTokens)
{
    const auto segments = tokens({"a", "b", "c"});
    EXPECT_EQ(segmentsToStringFirst(segments, 0), "");
    EXPECT_EQ(segmentsToStringFirst(segments, 1), "a");
    EXPECT_EQ(segmentsToStringFirst(segments, 2), "a.b");
    EXPECT_EQ(segmentsToStringFirst(segments, 3), "a.b.c");
    EXPECT_EQ(segmentsToStringFirst({}, 0), "");
    // The count is of tokens, not of dots: two of x, a.b, c give x and the quoted a.b.
    const auto dotted = tokens({"x", "a.b", "c"});
    EXPECT_EQ(segmentsToStringFirst(dotted, 2), "x.`a.b`");
}

} // namespace
} // namespace velmora
