// MethodDeclaration and Parameter: names, static qualifier, type behaviour and unbind.

#include "DeclarationBuilders.h"

#include "velmora/MethodDeclaration.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Builds method and parameter nodes through their factories and links them by hand, so a test
// decides which owner, return type and parameter types are present. Names are read once without an
// owning model and again after one is set, since the owner supplies the underscored prefix and the
// source id. The unbind test then shows which links are dropped and which parts written in the
// source stay on the node.
TEST(MethodDeclarations, StaticQualifier)
{
    const std::vector<std::pair<Token, bool>> cases = {
        {Token::keyword(TokenType::Static), true},
        {Token::none(), false},
        {Token::keyword(TokenType::Const), false},
    };
    for (const auto& [qualifier, expected] : cases) {
        EXPECT_EQ(MethodDeclaration::create(qualifier, Token::identifier("f"), {}, {})->isStatic(),
                  expected);
    }
}

TEST(MethodDeclarations, NamesWithAndWithoutOwningModel)
{
    const auto method =
        MethodDeclaration::create(Token::none(), Token::identifier("length"), {}, {});
    EXPECT_EQ(method->getName(), "length");
    EXPECT_EQ(method->getUnderscoredName(), "length");
    EXPECT_EQ(method->getSourceId(), "");

    const auto owner = test::model("Vec3");
    owner->setOwningDocument(test::document({"Math"}, {}, "math.vm"));
    method->setOwningModel(owner);
    const TypePtr asType = method;
    EXPECT_EQ(asType->getName(), "length");
    // The owner's own underscored name is the prefix: namespace Math and model Vec3 give
    // Math_Vec3, and length is appended.
    EXPECT_EQ(method->getUnderscoredName(), "Math_Vec3_length");
    EXPECT_EQ(method->getSourceId(), "math.vm");
}

TEST(MethodDeclarations, IsNoConvertibleType)
{
    const auto method = MethodDeclaration::create(Token::none(), Token::identifier("f"), {}, {});
    EXPECT_EQ(method->asType(), nullptr);
    EXPECT_FALSE(method->isType());
    // Even the method itself is refused as a target, whereas a model converts to itself.
    EXPECT_FALSE(method->isConvertibleTo(method));
    EXPECT_FALSE(method->isConvertibleTo(PrimitiveType::create(PrimitiveKind::Real)));
}

TEST(MethodDeclarations, UnbindDropsOwnerReturnTypeAndParameterTypes)
{
    const TypePtr real = PrimitiveType::create(PrimitiveKind::Real);
    const auto parameter = Parameter::create(Token::identifier("a"), test::path("Real"));
    parameter->setType(real);
    const auto method = MethodDeclaration::create(
        Token::keyword(TokenType::Static), Token::identifier("f"), {parameter}, test::path("Real"));
    method->setReturnType(real);
    method->setOwningModel(test::model("M"));

    method->unbind();

    EXPECT_EQ(method->getOwningModel(), nullptr);
    EXPECT_EQ(method->getReturnType(), nullptr);
    // Unbinding the method also clears the type bound to its parameter. The written type path is
    // kept, so the type could be looked up again.
    EXPECT_EQ(parameter->getType(), nullptr);
    EXPECT_EQ(parameter->getName(), "a");
    EXPECT_EQ(parameter->getTypeSegments().size(), 1u);
    EXPECT_EQ(method->getParameters().size(), 1u);
    EXPECT_EQ(method->getReturnTypeSegments().size(), 1u);
    EXPECT_TRUE(method->isStatic());
}

} // namespace
} // namespace velmora
