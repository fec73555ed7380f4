/*
 * Checks which text a constant reads out of its token, what happens when the token is too short
 * for its quotes, and when a constant does not count as a model reference.
 */
#include "ExpressionBuilders.h"

#include "velmora/PrimitiveType.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora {
namespace {

using test::tokenAt;

TEST(Constants, StringValueByTokenKind)
{
    struct Case {
        TokenType kind;
        std::string text;
        std::string value;
    };
    // The kind decides what is cut off: one quote on each side, three on each side, or @ and a
    // quote before and a quote after. Other kinds give an empty text.
    const std::vector<Case> cases = {
        {TokenType::String, "\"abc\"", "abc"},
        {TokenType::String, "\"\"", ""},
        {TokenType::MultilineString, "\"\"\"two\nlines\"\"\"", "two\nlines"},
        {TokenType::ImportPath, "@\"lib/a.vm\"", "lib/a.vm"},
        {TokenType::Number, "2.5", ""},
        {TokenType::Identifier, "abc", ""},
        {TokenType::True, "true", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Constant::create(tokenAt(c.kind, c.text))->getStringValue(), c.value) << c.text;
    }
}

TEST(Constants, StringShorterThanItsQuotesThrows)
{
    // Two bare quotes give an empty text, but a token too short to hold its quotes throws.
    EXPECT_THROW(Constant::create(tokenAt(TokenType::String, ""))->getStringValue(),
                 std::out_of_range);
    EXPECT_THROW(Constant::create(tokenAt(TokenType::ImportPath, "@"))->getStringValue(),
                 std::out_of_range);
}

TEST(Constants, ModelReferenceNeedsAnIdentifierTypedWithAModel)
{
    // Primitive types stand in for non-model types here; the model case is in ModelConversionTest.
    const auto identifier = test::identifierConstant("x");
    identifier->setType(PrimitiveType::create(PrimitiveKind::Real));
    EXPECT_FALSE(identifier->isModelReference());
    EXPECT_FALSE(test::numberConstant("1")->isModelReference());
}

} // namespace
} // namespace velmora
