// Identifier chains: segments, tokens and dotted paths, with and without a leading `this`.

#include "ExpressionBuilders.h"

#include "velmora/Array.h"
#include "velmora/Call.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::identifierChain;
using test::texts;

// Checks how a member access is read as a chain of identifiers: its segments, its tokens and its
// dotted path. Each table row pairs a factory with the results expected from every way of asking,
// and one test runs all rows through the same calls. Rows whose root is a call, an array, a number
// or nothing at all are not chains, and for them each list and path must be empty.
struct ChainCase {
    std::string name;
    std::function<MemberAccessPtr()> make;
    bool chain;
    std::vector<std::string> segments;
    std::vector<std::string> tokensSkippingThis;
    std::vector<std::string> tokensKeepingThis;
    std::string path;                       // getPath(false, true)
    std::string pathWithoutLast;            // getPath(true, true)
    std::string pathKeepingThis;            // getPath(false, false)
    std::string pathKeepingThisWithoutLast; // getPath(true, false)
};

// Needs at least two names: with one, identifierChain returns a bare constant, which is not a
// member access.
MemberAccessPtr chainOf(const std::vector<std::string>& names)
{
    return identifierChain(names)->asMemberAccess();
}

std::vector<ChainCase> chainCases()
{
    const auto onCall = [] {
        return MemberAccess::create(Call::create(test::identifierConstant("f"), {}),
                                    Token::identifier("x"));
    };
    const auto onArray = [] {
        return MemberAccess::create(Array::create({test::numberConstant("1")}, {}, {}),
                                    Token::identifier("x"));
    };
    // The call sits two levels down, so the outer access can be rejected only by looking past its
    // direct operand. onCall is captured by copy because the returned table outlives this
    // function's locals.
    const auto callInChain = [onCall] {
        return MemberAccess::create(onCall(), Token::identifier("y"));
    };
    const auto onNumber = [] {
        return MemberAccess::create(test::numberConstant("1"), Token::identifier("x"));
    };
    const auto noOperand = [] { return MemberAccess::create(nullptr, Token::identifier("x")); };
    return {
        {"a.x",
         [] {
             return chainOf({"a", "x"});
         },
         true,
         {"a", "x"},
         {"a", "x"},
         {"a", "x"},
         "a.x",
         "a",
         "a.x",
         "a"},
        {"a.b.c",
         [] {
             return chainOf({"a", "b", "c"});
         },
         true,
         {"a", "b", "c"},
         {"a", "b", "c"},
         {"a", "b", "c"},
         "a.b.c",
         "a.b",
         "a.b.c",
         "a.b"},
        {"this.x",
         [] {
             // With `this` skipped only x is left, so dropping the last segment gives an empty
             // path; with `this` kept it gives "this".
             return chainOf({"this", "x"});
         },
         true,
         {"this", "x"},
         {"x"},
         {"this", "x"},
         "x",
         "",
         "this.x",
         "this"},
        {"this.a.b",
         [] {
             return chainOf({"this", "a", "b"});
         },
         true,
         {"this", "a", "b"},
         {"a", "b"},
         {"this", "a", "b"},
         "a.b",
         "a",
         "this.a.b",
         "this.a"},
        {"a.this.b",
         [] {
             // Only a leading `this` is skipped. In the middle it is an ordinary segment, so both
             // settings give the same results.
             return chainOf({"a", "this", "b"});
         },
         true,
         {"a", "this", "b"},
         {"a", "this", "b"},
         {"a", "this", "b"},
         "a.this.b",
         "a.this",
         "a.this.b",
         "a.this"},
        {"f().x", onCall, false, {}, {}, {}, "", "", "", ""},
        {"f().x.y", callInChain, false, {}, {}, {}, "", "", "", ""},
        {"[1].x", onArray, false, {}, {}, {}, "", "", "", ""},
        {"1.x", onNumber, false, {}, {}, {}, "", "", "", ""},
        {"(none).x", noOperand, false, {}, {}, {}, "", "", "", ""},
    };
}

TEST(MemberAccessChains, SegmentsTokensAndPaths)
{
    for (const auto& c : chainCases()) {
        SCOPED_TRACE(c.name);
        const auto access = c.make();
        EXPECT_EQ(access->isIdentifierChain(), c.chain);

        // The entry put in beforehand shows that collectSegments appends to the list and, when
        // there is no chain, leaves it as it was.
        std::vector<std::string> segments{"before"};
        access->collectSegments(segments);
        segments.erase(segments.begin());
        EXPECT_EQ(segments, c.segments);

        std::vector<Token> skipping;
        // The flag leaves out a leading `this`: this.a.b gives a and b here, but all three tokens
        // with false. collectSegments has no such flag and keeps it.
        access->collectSegmentTokens(skipping, true);
        EXPECT_EQ(texts(skipping), c.tokensSkippingThis);
        std::vector<Token> keeping;
        access->collectSegmentTokens(keeping, false);
        EXPECT_EQ(texts(keeping), c.tokensKeepingThis);

        EXPECT_EQ(access->getPath(false, true), c.path);
        // Both ends are cut: this.a.b loses `this` and b, leaving "a".
        EXPECT_EQ(access->getPath(true, true), c.pathWithoutLast);
        EXPECT_EQ(access->getPath(false, false), c.pathKeepingThis);
        EXPECT_EQ(access->getPath(true, false), c.pathKeepingThisWithoutLast);
    }
}

// No type is bound to either expression, and the form of the name alone does not make it a model
// reference.
TEST(MemberAccessChains, NoModelReferenceWithoutBoundType)
{
    const auto access = chainOf({"a", "B"});
    EXPECT_FALSE(access->isModelReference());
    EXPECT_FALSE(test::identifierConstant("B")->isModelReference());
}

} // namespace
} // namespace velmora
