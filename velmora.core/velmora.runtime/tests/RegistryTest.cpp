/*
 * Checks that a registry finds entries by exact key, lets the latest registration win, keeps its
 * four kinds of function apart and holds objects once each in the order added. The registry tests
 * mostly compare function addresses instead of running the functions, so a lookup shows which
 * registration it holds. Natives brought in by registerNatives must act as if their entries had
 * been registered at that moment, while the shared registry stays unchanged. The last tests fill
 * the static method tables of the model classes and go through callDynamic.
 */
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
// For 5 and 3 this gives 2 and rightMinusLeft gives -2. The tests only compare the two addresses,
// so neither is run.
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
// Two negations cancel, so the operand comes back as it is.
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
    // What the lookups must give for one key: whether a type factory is found, and which binary
    // operator, nullptr for none. No key here is a static function or unary operator, so the loop
    // expects nullptr from those two throughout.
    struct Case {
        const char* key;
        bool factory;
        BinaryOperatorFunction binary;
    };
    // The misses differ from a registered key in one respect each: letter case, dots for the
    // double colons, a trailing space, or a double colon inside the operand type. The two operator
    // keys that are found name the same operand types in opposite order and must give different
    // functions.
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
    // Calling the factory that was found shows that the key leads to a working constructor, not
    // just to some non-null address.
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
    // The second add of other neither makes a new entry nor moves it behind object.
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
    // "b" is set before "a", and one is expected before two, so the walk has to follow the order
    // in which the fields were set and not the order of their names.
    root->setDynamic("b", Any(one));
    root->setDynamic("a", Any(two));
    context.addObject(root);
    // root is already held and must not be added again. The walk goes level by level: both objects
    // held by root come before shared, which a depth-first walk would put between one and two.
    context.addReachableObjects(*root);
    // A second walk meets only objects that are already held, so the order stays root, one, two,
    // shared.
    context.addReachableObjects(*two);
    EXPECT_EQ(context.getObjectsInOrder(),
              (std::vector<std::shared_ptr<Object>>{root, one, two, shared}));
}

// Each N makes a separate function with its own address, which lets a test tell by pointer which
// registration a lookup found.
template <int N>
Any nativeAnswer(std::vector<Any>)
{
    return Any(static_cast<double>(N));
}

// nativeAnswer<N> for N in 1..6; 0 stands for nothing registered.
StaticFunction answerOf(int n)
{
    // The position in the table equals N, so answerOf(3) is the address of nativeAnswer<3>. An
    // expected answer of 0 becomes nullptr and so equals a lookup that finds nothing. The index is
    // used as given: n must lie in 0 to 6.
    static const StaticFunction answers[] = {nullptr,          &nativeAnswer<1>, &nativeAnswer<2>,
                                             &nativeAnswer<3>, &nativeAnswer<4>, &nativeAnswer<5>,
                                             &nativeAnswer<6>};
    return answers[n];
}

// Shared natives: `base` holds a=1, b=2; `layered` reads through to `base` and replaces b with
// 3 and adds c=4, so it answers a=1, b=3, c=4.
struct SharedNatives {
    std::shared_ptr<Registry> base = std::make_shared<Registry>();
    std::shared_ptr<Registry> layered = std::make_shared<Registry>();

    SharedNatives()
    {
        registerStaticFunction(*base, "T::a", answerOf(1));
        registerStaticFunction(*base, "T::b", answerOf(2));
        // This has to come before the keys of layered itself. Registered afterwards, base would
        // put T::b back to 2, as the case "the base over layered natives" shows.
        registerNatives(*layered, base);
        registerStaticFunction(*layered, "T::b", answerOf(3));
        registerStaticFunction(*layered, "T::c", answerOf(4));
    }
};

TEST(RegistryTest, SharedNativesKeepTheOrderOfRegistration)
{
    // A step registers `base` ('B'), `layered` ('L') or one key of the registry's own ('o').
    struct Step {
        // The key and the answer matter only for 'o'; the other two steps leave them at their
        // defaults.
        char what;
        const char* key = nullptr;
        int answer = 0;
    };
    // a, b and c are the answers expected for T::a, T::b and T::c after the last step, with 0 for
    // a key that must not be found. count is the number of different keys, so a replaced key
    // counts once.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int a, b, c;
        std::size_t count;
    };
    // In "natives again replace a key after", the first 'B' gives a=1 and b=2, the own keys make
    // a=5 and add c=6, and the second 'B' sets a back to 1 but leaves c alone: 1, 2, 6 with three
    // keys. In "the base over layered natives", 'L' gives 1, 3, 4 and 'B' then changes only b, to
    // 2.
    const std::vector<Case> cases = {
        {"natives only", {{'B'}}, 1, 2, 0, 2},
        {"own keys before are replaced, others kept",
         {{'o', "T::a", 5}, {'o', "T::c", 6}, {'B'}},
         1,
         2,
         6,
         3},
        {"an own key after replaces a native", {{'B'}, {'o', "T::a", 5}}, 5, 2, 0, 2},
        {"a new key after is counted", {{'B'}, {'o', "T::c", 6}}, 1, 2, 6, 3},
        {"natives twice", {{'B'}, {'B'}}, 1, 2, 0, 2},
        {"natives again replace a key after",
         {{'B'}, {'o', "T::a", 5}, {'o', "T::c", 6}, {'B'}},
         1,
         2,
         6,
         3},
        {"layered natives", {{'L'}}, 1, 3, 4, 3},
        {"layered natives over their base", {{'B'}, {'L'}}, 1, 3, 4, 3},
        {"the base over layered natives", {{'L'}, {'B'}}, 1, 2, 4, 3},
        {"layered natives over an own key", {{'o', "T::c", 6}, {'L'}}, 1, 3, 4, 3},
        {"an own key after layered natives", {{'L'}, {'o', "T::b", 5}}, 1, 5, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so nothing a case does to the shared registries can carry over
        // into the next.
        const SharedNatives natives;
        Registry context;
        for (const auto& step : c.steps) {
            if (step.what == 'B')
                registerNatives(context, natives.base);
            else if (step.what == 'L')
                registerNatives(context, natives.layered);
            else
                registerStaticFunction(context, step.key, answerOf(step.answer));
        }
        EXPECT_EQ(context.findStaticFunction("T::a"), answerOf(c.a));
        EXPECT_EQ(context.findStaticFunction("T::b"), answerOf(c.b));
        EXPECT_EQ(context.findStaticFunction("T::c"), answerOf(c.c));
        EXPECT_EQ(context.getStaticFunctionCount(), c.count);
        // Whatever the steps were, base still holds just its two keys. An own key registered after
        // 'B' must not be written through to it, and neither may the T::c of layered or of the
        // context show up there.
        EXPECT_EQ(natives.base->getStaticFunctionCount(), 2u);
        EXPECT_EQ(natives.base->findStaticFunction("T::c"), nullptr);
    }
}

TEST(RegistryTest, SharedNativesCoverEveryMapButNoObjects)
{
    auto natives = std::make_shared<Registry>();
    registerTypeFactory(*natives, "Test::Vec", &makeVec);
    registerStaticFunction(*natives, "Test::Vec::make", &first);
    registerBinaryOperator(*natives, "Test::operator_-::Real::Real", &leftMinusRight);
    registerUnaryOperator(*natives, "Test::operator_-::Real", &negate);
    // Gives the natives an object that must not come along: the object set of each context below
    // stays empty.
    natives->addObject(std::make_shared<Object>());
    const auto itself = std::make_shared<Registry>();
    // A registry named as its own natives must stay usable: the one factory registered afterwards
    // is counted once.
    registerNatives(*itself, itself);
    registerTypeFactory(*itself, "Test::Vec", &makeVec);
    EXPECT_EQ(itself->getTypeFactoryCount(), 1u);
    // The natives arrive either in an empty registry or in one that already has a factory of its
    // own. Both must answer the same lookups; only the factory count differs, 1 against 2 with
    // Test::Body.
    for (const bool ownFirst : {false, true}) {
        SCOPED_TRACE(ownFirst ? "copied" : "shared");
        Registry context;
        if (ownFirst)
            registerTypeFactory(context, "Test::Body", &makeBody);
        registerNatives(context, natives);
        EXPECT_EQ(context.findTypeFactory("Test::Vec"), &makeVec);
        EXPECT_EQ(context.findStaticFunction("Test::Vec::make"), &first);
        EXPECT_EQ(context.findBinaryOperator("Test::operator_-::Real::Real"), &leftMinusRight);
        EXPECT_EQ(context.findUnaryOperator("Test::operator_-::Real"), &negate);
        EXPECT_EQ(context.getTypeFactoryCount(), ownFirst ? 2u : 1u);
        EXPECT_EQ(context.getStaticFunctionCount(), 1u);
        EXPECT_EQ(context.getBinaryOperatorCount(), 1u);
        EXPECT_EQ(context.getUnaryOperatorCount(), 1u);
        EXPECT_TRUE(context.getObjects().empty());
        // Replacing a native key affects this context alone. The second round of the loop relies
        // on that too, since it expects makeVec from the same natives.
        registerTypeFactory(context, "Test::Vec", &makeBody);
        EXPECT_EQ(context.findTypeFactory("Test::Vec"), &makeBody);
        EXPECT_EQ(natives->findTypeFactory("Test::Vec"), &makeVec);
    }
}

// Multiplies the field x by the first argument, so x = 2 and an argument of 3 give 6. self must
// point to a Vec, and at(0) throws std::out_of_range when the argument list is empty.
Any vecLength(Object* self, std::vector<Any> arguments)
{
    auto* vec = dynamic_cast<Vec*>(self);
    return Any(vec->x * arguments.at(0).asReal());
}

Any vecName(Object* self, std::vector<Any>)
{
    return Any(self->getName());
}

// The tables are static and outlive a single test. Clearing them before and after keeps entries
// from passing between tests in either direction; the checks for a size of 1 depend on it.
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
    // try_emplace finds "m" present, inserts nothing and returns the existing entry, so the
    // assignment overwrites vecLength in place.
    Vec::methods.try_emplace("m").first->second = &vecName;
    EXPECT_EQ(Vec::methods.size(), 1u);
    auto vec = std::make_shared<Vec>();
    vec->setName("v");
    // The empty argument list is fine for vecName, whereas vecLength would throw here.
    EXPECT_EQ(vec->callDynamic("m", {}), Any("v"));
}

TEST_F(MethodTableTest, MissingMethodLogsAndLeavesTheTableAlone)
{
    Vec::methods["known"] = &vecName;
    // The name exists in the table of Body only, and a call on a Vec must not find it there.
    Body::methods["bodyOnly"] = &vecName;
    Vec vec;
    log::LogCapture capture;
    // Two calls show that each miss logs its own message and that the first miss leaves no entry
    // behind for the second to find.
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
    // The key is present but holds no function; such an entry must be reported just like a missing
    // one.
    Vec::methods.try_emplace("unset");
    Vec vec;
    log::LogCapture capture;
    EXPECT_TRUE(vec.callDynamic("unset", {}).isUndefined());
    EXPECT_TRUE(capture.contains("unset was not found and will return Any::Undefined"));
}

} // namespace
} // namespace velmora::Core
