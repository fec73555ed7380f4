// Annotation readers over the value shapes model text gives them.

#include "ExpressionBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/Call.h"
#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace velmora {
namespace {

using test::tokenAt;

// One annotation value with the answer expected from each reader. An empty optional differs from
// an empty string: asString gives "" for the constant 2.5, but throws for -3, which is a negation
// around a constant.
struct ValueCase {
    std::string name;
    std::function<ExprPtr()> value;
    bool isTrue = false;
    bool isFalse = false;
    bool isNumber = false;
    bool isString = false;
    std::optional<double> number;      // empty: asNumber throws "token xxx was not a number"
    std::optional<std::string> string; // empty: asString throws "token xxx was not a string"
    std::string written;               // valueToString
};

std::vector<ValueCase> valueCases()
{
    // Kind and text are captured by value, because the returned function runs after this lambda's
    // parameters are gone.
    const auto constant = [](TokenType kind, std::string text) {
        return [kind, text] { return ExprPtr(Constant::create(tokenAt(kind, text))); };
    };
    // The columns are name, value, isTrue, isFalse, isNumber, isString, number, string and
    // written. The import path differs from the strings: asString gives its inner text p although
    // isString is false.
    return {
        {"2.5", constant(TokenType::Number, "2.5"), false, false, true, false, 2.5, "", "2.5"},
        {"-3", [] { return ExprPtr(test::negated(test::numberConstant("3"))); }, false, false, true,
         false, -3.0, std::nullopt, "-3"},
        {"true", constant(TokenType::True, "true"), true, false, false, false, std::nullopt, "",
         "true"},
        {"false", constant(TokenType::False, "false"), false, true, false, false, std::nullopt, "",
         "false"},
        {"\"abc\"", constant(TokenType::String, "\"abc\""), false, false, false, true, std::nullopt,
         "abc", "\"abc\""},
        {"\"\"\"abc\"\"\"", constant(TokenType::MultilineString, "\"\"\"abc\"\"\""), false, false,
         false, true, std::nullopt, "abc", "\"\"\"abc\"\"\""},
        {"@\"p\"", constant(TokenType::ImportPath, "@\"p\""), false, false, false, false,
         std::nullopt, "p", "@\"p\""},
        {"a.b",
         [] {
             // A dotted chain is not a single constant, so both readers throw and nothing is
             // written. The lone identifier in the next test behaves differently.
             return test::identifierChain({"a", "b"});
         },
         false, false, false, false, std::nullopt, std::nullopt, ""},
        {"-\"s\"", [] { return ExprPtr(test::negated(test::stringConstant("\"s\""))); }, false,
         false, false, false, std::nullopt, std::nullopt, "-\"s\""},
        {"f()", [] { return ExprPtr(Call::create(test::identifierConstant("f"), {})); }, false,
         false, false, false, std::nullopt, std::nullopt, ""},
        {"no value", [] { return ExprPtr(); }, false, false, false, false, std::nullopt,
         std::nullopt, ""},
    };
}

// Passes only if the call throws a std::runtime_error with exactly this text. Returning normally
// is reported as a failure.
template <typename F>
void expectRuntimeError(F&& read, const std::string& message)
{
    try {
        read();
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const std::runtime_error& error) {
        // std::invalid_argument and std::out_of_range derive from std::logic_error, so they are
        // not caught here and cannot be taken for the expected error.
        EXPECT_EQ(std::string(error.what()), message);
    }
}

TEST(AnnotationReaders, PredicatesAndReadersByValueShape)
{
    for (const auto& c : valueCases()) {
        // Adds the case name to the failures below, as all cases run through the same lines.
        SCOPED_TRACE(c.name);
        const auto annotation = Annotation::create(Token::identifier("key"), c.value());
        EXPECT_EQ(annotation->isTrue(), c.isTrue);
        EXPECT_EQ(annotation->isFalse(), c.isFalse);
        EXPECT_EQ(annotation->isNumber(), c.isNumber);
        EXPECT_EQ(annotation->isString(), c.isString);
        EXPECT_EQ(annotation->valueToString(), c.written);
        // A case without a number must throw, so no value goes unchecked: "true" has none and is
        // expected to fail as a number.
        if (c.number) {
            EXPECT_DOUBLE_EQ(annotation->asNumber(), *c.number);
        } else {
            expectRuntimeError([&] { annotation->asNumber(); }, "token xxx was not a number");
        }
        if (c.string) {
            EXPECT_EQ(annotation->asString(), *c.string);
        } else {
            expectRuntimeError([&] { annotation->asString(); }, "token xxx was not a string");
        }
    }
}

TEST(AnnotationReaders, IdentifierIsNoValueOfAnyKind)
{
    // A lone identifier is a constant token, so asString returns an empty text where the chain a.b
    // throws.
    const auto annotation =
        Annotation::create(Token::identifier("key"), test::identifierConstant("blue"));
    EXPECT_FALSE(annotation->isTrue());
    EXPECT_FALSE(annotation->isFalse());
    EXPECT_FALSE(annotation->isNumber());
    EXPECT_FALSE(annotation->isString());
    // The name matches the text asked for, yet an identifier does not count as a string.
    EXPECT_FALSE(annotation->stringEquals("blue"));
    EXPECT_EQ(annotation->asString(), "");
    expectRuntimeError([&] { annotation->asNumber(); }, "token xxx was not a number");
    // a constant reads back as written, identifiers included
    EXPECT_EQ(annotation->valueToString(), "blue");
}

TEST(AnnotationReaders, StringEqualsOnlyForOneLineStrings)
{
    const auto oneLine =
        Annotation::create(Token::identifier("k"), test::stringConstant("\"abc\""));
    EXPECT_TRUE(oneLine->stringEquals("abc"));
    // The comparison uses the text between the quotes, so the quoted form does not match.
    EXPECT_FALSE(oneLine->stringEquals("\"abc\""));
    EXPECT_FALSE(oneLine->stringEquals("ab"));
    const auto multiLine = Annotation::create(
        Token::identifier("k"),
        Constant::create(tokenAt(TokenType::MultilineString, "\"\"\"abc\"\"\"")));
    EXPECT_TRUE(multiLine->isString());
    // isString accepts both kinds of string, but stringEquals only the one-line kind, so even
    // equal inner text is refused.
    EXPECT_FALSE(multiLine->stringEquals("abc"));
    // With no value at all, even a comparison with the empty text is false.
    EXPECT_FALSE(Annotation::create(Token::identifier("k"), nullptr)->stringEquals(""));
}

TEST(AnnotationReaders, NumberConversionFailuresPassThrough)
{
    const auto garbage = Annotation::create(Token::identifier("k"), test::numberConstant("x1"));
    // The token is of the number kind, so the reader tries to convert it, and the conversion's own
    // error comes through instead of the "token xxx" message.
    EXPECT_THROW(garbage->asNumber(), std::invalid_argument);
    const auto huge =
        Annotation::create(Token::identifier("k"), test::negated(test::numberConstant("1e999")));
    // 1e999 lies beyond the largest double, about 1.8e308. The minus sign in front does not change
    // which error is thrown.
    EXPECT_THROW(huge->asNumber(), std::out_of_range);
}

TEST(AnnotationNode, CloneCopiesValueAndSharesOwners)
{
    const auto annotation = Annotation::create(tokenAt(TokenType::Identifier, "kvo_mass", 3, 6),
                                               test::numberConstant("1"));
    const auto copy = annotation->clone();
    ASSERT_NE(copy, annotation);
    EXPECT_EQ(copy->getKey().text, "kvo_mass");
    EXPECT_EQ(copy->getKey().line, 3u);
    ASSERT_TRUE(copy->getValue());
    // A different node with an equal number shows that the value was cloned and not shared.
    EXPECT_NE(copy->getValue(), annotation->getValue());
    EXPECT_EQ(copy->asNumber(), 1.0);
    // Owners that were not set on the source stay null on the copy.
    EXPECT_EQ(copy->getOwningDocument(), nullptr);
    EXPECT_EQ(copy->getOwningModel(), nullptr);
    EXPECT_EQ(copy->getOwningAssignment(), nullptr);
}

TEST(AnnotationNode, CloneKeepsTheSameOwnersAndUnbindDropsThem)
{
    const auto document = Document::create("a.vm", {});
    const auto model = ModelDeclaration::create(Token::none(), Token::identifier("M"),
                                                Token::none(), {}, {}, {}, {}, {});
    const auto assignment =
        VarAssignment::create({Token::identifier("x")}, Token::none(), {}, {}, {}, nullptr);
    const auto annotation = Annotation::create(Token::identifier("k"), test::numberConstant("1"));
    annotation->setOwningDocument(document);
    annotation->setOwningModel(model);
    annotation->setOwningAssignment(assignment);

    // Cloned while the owners are set, because the unbind below takes them from the source.
    const auto copy = annotation->clone();
    EXPECT_EQ(copy->getOwningDocument(), document);
    EXPECT_EQ(copy->getOwningModel(), model);
    EXPECT_EQ(copy->getOwningAssignment(), assignment);

    annotation->unbind();
    EXPECT_EQ(annotation->getOwningDocument(), nullptr);
    EXPECT_EQ(annotation->getOwningModel(), nullptr);
    EXPECT_EQ(annotation->getOwningAssignment(), nullptr);
    // The copy holds links of its own, so unbinding the source does not reach them.
    EXPECT_EQ(copy->getOwningModel(), model);
}

} // namespace
} // namespace velmora
