#include "TestModels.h"

#include "velmora/LogCapture.h"
#include "velmora/Registry.h"

#include <gtest/gtest.h>

namespace velmora::Core {
namespace {

using test::Body;
using test::Vec;

std::shared_ptr<Object> makeVec()
{
    return std::make_shared<Vec>();
}
std::shared_ptr<Object> makeBody()
{
    return std::make_shared<Body>();
}

Any first(std::vector<Any>)
{
    return Any("first");
}
Any second(std::vector<Any>)
{
    return Any("second");
}
Any leftMinusRight(Any left, Any right)
{
    return Any(left.asReal() - right.asReal());
}
Any rightMinusLeft(Any left, Any right)
{
    return Any(right.asReal() - left.asReal());
}
Any negate(Any operand)
{
    return Any(-operand.asReal());
}
Any negateTwice(Any operand)
{
    return operand;
}

TEST(RegistryTest, LastRegistrationOfAKeyWins)
{
    Registry context;
    registerTypeFactory(context, "Test::Thing", &makeVec);
    registerTypeFactory(context, "Test::Thing", &makeBody);
    registerStaticFunction(context, "Test::Thing::make", &first);
    registerStaticFunction(context, "Test::Thing::make", &second);
    registerBinaryOperator(context, "Test::operator_-::Real::Real", &leftMinusRight);
    registerBinaryOperator(context, "Test::operator_-::Real::Real", &rightMinusLeft);
    registerUnaryOperator(context, "Test::operator_-::Real", &negate);
    registerUnaryOperator(context, "Test::operator_-::Real", &negateTwice);

    EXPECT_EQ(context.findTypeFactory("Test::Thing"), &makeBody);
    EXPECT_EQ(context.findStaticFunction("Test::Thing::make"), &second);
    EXPECT_EQ(context.findBinaryOperator("Test::operator_-::Real::Real"), &rightMinusLeft);
    EXPECT_EQ(context.findUnaryOperator("Test::operator_-::Real"), &negateTwice);
}

TEST(RegistryTest, KeysAreExactAndMapsSeparate)
{
    Registry context;
    registerTypeFactory(context, "Physics3D::Bodies::RigidBody", &makeBody);
    registerBinaryOperator(context, "Math::operator_*::Real::Math.Quat", &leftMinusRight);
    registerBinaryOperator(context, "Math::operator_*::Math.Quat::Real", &rightMinusLeft);
    struct Case {
        const char* key;
        bool factory;
        BinaryOperatorFunction binary;
    };
    const std::vector<Case> cases = {
        {"Physics3D::Bodies::RigidBody", true, nullptr},
        {"physics3d::bodies::rigidbody", false, nullptr},
        {"Physics3D.Bodies.RigidBody", false, nullptr},
        {"Physics3D::Bodies::RigidBody ", false, nullptr},
        {"Math::operator_*::Real::Math.Quat", false, &leftMinusRight},
        {"Math::operator_*::Math.Quat::Real", false, &rightMinusLeft},
        {"Math::operator_*::Real::Math::Quat", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(context.findTypeFactory(c.key) != nullptr, c.factory);
        EXPECT_EQ(context.findBinaryOperator(c.key), c.binary);
        EXPECT_EQ(context.findStaticFunction(c.key), nullptr);
        EXPECT_EQ(context.findUnaryOperator(c.key), nullptr);
    }
    auto made = context.findTypeFactory("Physics3D::Bodies::RigidBody")();
    EXPECT_EQ(made->getTypeNames().back(), "velmora::Test::Body");
}

TEST(RegistryTest, ObjectSetKeepsEveryObjectOnceInTheOrderAdded)
{
    Registry context;
    auto object = std::make_shared<Object>();
    auto other = std::make_shared<Object>();
    context.addObject(other);
    context.addObject(object);
    context.addObject(other);
    EXPECT_EQ(context.getObjects().size(), 2u);
    EXPECT_EQ(context.getObjectsInOrder(), (std::vector<std::shared_ptr<Object>>{other, object}));
}

TEST(RegistryTest, ReachableObjectsComeOnceInTheOrderFirstReached)
{
    Registry context;
    auto root = std::make_shared<Object>();
    auto one = std::make_shared<Object>();
    auto two = std::make_shared<Object>();
    auto shared = std::make_shared<Object>();
    one->setDynamic("held", Any(shared));
    two->setDynamic("held", Any(shared));
    root->setDynamic("b", Any(one));
    root->setDynamic("a", Any(two));
    context.addObject(root);
    context.addReachableObjects(*root);
    context.addReachableObjects(*two);
    EXPECT_EQ(context.getObjectsInOrder(),
              (std::vector<std::shared_ptr<Object>>{root, one, two, shared}));
}

Any vecLength(Object* self, std::vector<Any> arguments)
{
    auto* vec = dynamic_cast<Vec*>(self);
    return Any(vec->x * arguments.at(0).asReal());
}

Any vecName(Object* self, std::vector<Any>)
{
    return Any(self->getName());
}

class MethodTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Vec::methods.clear();
        Body::methods.clear();
    }
    void TearDown() override
    {
        Vec::methods.clear();
        Body::methods.clear();
    }
};

TEST_F(MethodTableTest, RegisteredMethodGetsTheObjectAndArguments)
{
    Vec::methods["scaled"] = &vecLength;
    Vec vec;
    vec.setDynamic("x", Any(2.0));
    EXPECT_EQ(vec.callDynamic("scaled", {Any(3.0)}), Any(6.0));
}

TEST_F(MethodTableTest, ReRegistrationReplacesWithoutGrowing)
{
    Vec::methods["m"] = &vecLength;
    Vec::methods.try_emplace("m").first->second = &vecName;
    EXPECT_EQ(Vec::methods.size(), 1u);
    auto vec = std::make_shared<Vec>();
    vec->setName("v");
    EXPECT_EQ(vec->callDynamic("m", {}), Any("v"));
}

TEST_F(MethodTableTest, MissingMethodLogsAndLeavesTheTableAlone)
{
    Vec::methods["known"] = &vecName;
    Body::methods["bodyOnly"] = &vecName;
    Vec vec;
    log::LogCapture capture;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(vec.callDynamic("bodyOnly", {Any(1.0)}).isUndefined());
    }
    EXPECT_EQ(capture.texts(spdlog::level::err),
              (std::vector<std::string>{"bodyOnly was not found and will return Any::Undefined",
                                        "bodyOnly was not found and will return Any::Undefined"}));
    EXPECT_EQ(Vec::methods.size(), 1u);
    EXPECT_EQ(Vec::methods.count("bodyOnly"), 0u);
}

TEST_F(MethodTableTest, EntryWithoutFunctionIsNeverCalled)
{
    Vec::methods.try_emplace("unset");
    Vec vec;
    log::LogCapture capture;
    EXPECT_TRUE(vec.callDynamic("unset", {}).isUndefined());
    EXPECT_TRUE(capture.contains("unset was not found and will return Any::Undefined"));
}

} // namespace
} // namespace velmora::Core
