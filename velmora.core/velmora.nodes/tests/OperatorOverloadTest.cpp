// OperatorOverload: registry keys and unbind.

#include "DeclarationBuilders.h"

#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::document;

struct KeyCase {
    std::vector<std::string> space;
    std::string op;
    std::vector<TypePtr> parameterTypes;
    std::string expected;
};

// Names the parameters p0, p1 and so on and gives each the declared path T, so the real type comes
// from setType alone; a null entry leaves one unbound. The owning document is left unset, and
// callers must add it before asking for a key.
OpOverloadPtr overload(const std::string& op, const std::vector<TypePtr>& parameterTypes)
{
    std::vector<ParamPtr> parameters;
    for (std::size_t i = 0; i < parameterTypes.size(); ++i) {
        auto parameter =
            Parameter::create(Token::identifier("p" + std::to_string(i)), test::path("T"));
        parameter->setType(parameterTypes[i]);
        parameters.push_back(parameter);
    }
    // The kind stays Minus even for + or *, so the operator in the key has to come from the
    // token's text.
    return OperatorOverload::create(Token{TokenType::Minus, op, 3, 10}, parameters,
                                    test::path("Math.Vec3"));
}

TEST(OperatorOverloadKey, RegistryKeys)
{
    const auto vec3 = test::model("Vec3");
    vec3->setOwningDocument(document({"Math"}));
    const auto nested = test::model("RigidBody");
    nested->setOwningDocument(document({"Physics3D", "Bodies"}));
    const TypePtr real = PrimitiveType::create(PrimitiveKind::Real);
    const TypePtr integer = PrimitiveType::create(PrimitiveKind::Int);

    // Namespace parts, operator and at most two parameter types are joined by ::, while a type's
    // own name uses dots. With {vec3, integer, real} the key ends at Int, and an empty namespace
    // leaves a leading ::.
    const std::vector<KeyCase> cases = {
        {{"Math"}, "-", {vec3}, "Math::operator_-::Math.Vec3"},
        {{"Math"}, "+", {vec3, vec3}, "Math::operator_+::Math.Vec3::Math.Vec3"},
        {{"Math"}, "*", {real, vec3}, "Math::operator_*::Real::Math.Vec3"},
        {{"Math"}, "/", {vec3, integer, real}, "Math::operator_/::Math.Vec3::Int"},
        {{"Physics3D", "Bodies"},
         "*",
         {nested, real},
         "Physics3D::Bodies::operator_*::Physics3D.Bodies.RigidBody::Real"},
        {{}, "+", {real, real}, "::operator_+::Real::Real"},
        {{"Math"}, "-", {}, "Math::operator_-"},
    };
    for (const auto& c : cases) {
        const auto op = overload(c.op, c.parameterTypes);
        op->setOwningDocument(document(c.space));
        EXPECT_EQ(op->getQualifiedName(), c.expected);
    }
}

TEST(OperatorOverloadKey, EmptyWithoutDocumentOrBoundTypes)
{
    const auto vec3 = test::model("Vec3");
    vec3->setOwningDocument(document({"Math"}));
    EXPECT_EQ(overload("-", {vec3})->getQualifiedName(), "");

    // The second type belongs to the key, so a null there empties the whole key rather than
    // shortening it.
    const auto unboundSecond = overload("+", {vec3, nullptr});
    unboundSecond->setOwningDocument(document({"Math"}));
    EXPECT_EQ(unboundSecond->getQualifiedName(), "");

    // The key stops after two types, so a null third one makes no difference.
    const auto unboundThird = overload("+", {vec3, vec3, nullptr});
    unboundThird->setOwningDocument(document({"Math"}));
    EXPECT_EQ(unboundThird->getQualifiedName(), "Math::operator_+::Math.Vec3::Math.Vec3");
}

TEST(OperatorOverloadUnbind, DropsDocumentReturnTypeAndParameterTypes)
{
    const TypePtr real = PrimitiveType::create(PrimitiveKind::Real);
    const auto op = overload("-", {real});
    op->setOwningDocument(document({"Math"}));
    op->setReturnType(real);
    op->unbind();
    EXPECT_EQ(op->getQualifiedName(), "");
    EXPECT_EQ(op->getReturnType(), nullptr);
    EXPECT_EQ(op->getParameters().front()->getType(), nullptr);
    // Unbinding drops resolved links, not parsed text: the token stays, and so do the two segments
    // of Math.Vec3.
    EXPECT_EQ(op->getOperatorToken().text, "-");
    EXPECT_EQ(op->getReturnTypeSegments().size(), 2u);
}

} // namespace
} // namespace velmora
