// Registration and native glue of the fixture bundle, called directly and through loads of
// model text.

#include "FixtureBundles.h"

#include "velmora/Error.h"
#include "velmora/Fixture/Fixture.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace velmora::Fixture {
namespace {

using Core::Any;

// Each instance has a registry of its own, while the s_methods tables are static members of the
// classes and so are shared by all instances in the process.
class FixtureContext : public test::FixtureBundles {
public:
    FixtureContext()
        : FixtureBundles("Fixture", &registerBundle)
    {}
};

TEST(Natives, RegistrationUsesTheKeyFormsAndFillsMethodTablesOnce)
{
    FixtureContext first;
    // Taken after the first registration as the reference size. The second context registers the
    // bundle again, and the explicit call repeats that on a registry that already holds it;
    // neither may add a row.
    const auto methods = Vec::s_methods.table.size();
    FixtureContext second;
    registerBundle(second.registry());
    EXPECT_EQ(Vec::s_methods.table.size(), methods);
    EXPECT_EQ(Vec::s_methods.table.count("length"), 1u);
    EXPECT_EQ(Body::s_methods.table.count("describe"), 1u);
    // The table of RigidBody stays empty: methods of Body are not copied into it.
    EXPECT_EQ(RigidBody::s_methods.table.size(), 0u);

    auto& registry = second.registry();
    for (const auto* key : {"Fixture::Body", "Fixture::Parts::Motors::Servo",
                            "Fixture::Parts::Motors::spare_motor", "FixtureBase::Frame"}) {
        ASSERT_NE(registry.findTypeFactory(key), nullptr) << key;
    }
    // A key without a factory gives a result equal to nullptr instead of throwing.
    EXPECT_EQ(registry.findTypeFactory("Fixture::Source"), nullptr);
    EXPECT_NE(registry.findStaticFunction("Fixture::Vec::make"), nullptr);
    // The two names share one native, so both keys must lead to the same function.
    EXPECT_EQ(registry.findStaticFunction("Fixture::Vec::of"),
              registry.findStaticFunction("Fixture::Vec::make"));
    // An operator key lists its operand types after the symbol, left before right, with model
    // types in dotted form. This is the overload that 2 * a needs in the load test below.
    EXPECT_NE(registry.findBinaryOperator("Fixture::operator_*::Real::Fixture.Vec"), nullptr);
    EXPECT_NE(registry.findUnaryOperator("Fixture::operator_-::Fixture.Vec"), nullptr);
    const auto created = registry.findTypeFactory("Fixture::Parts::Motors::Servo")();
    EXPECT_EQ(created->getTypeNames().back(), "velmora::Fixture::Parts::Motors::Servo");
}

TEST(Natives, GlueCountsArgumentsAndReordersThem)
{
    FixtureContext fixture;
    const auto make = fixture.registry().findStaticFunction("Fixture::Vec::make");
    // The second argument is an Int given for a Real. The glue widens it, so y reads back as 2.0.
    const auto made = make({Any(1.0), Any(std::int64_t(2))}).asObject();
    EXPECT_EQ(made->getDynamic("x"), Any(1.0));
    EXPECT_EQ(made->getDynamic("y"), Any(2.0));
    try {
        // The count must match exactly here. ADD_FAILURE is reached only if the call returns, so a
        // missing exception cannot pass unnoticed.
        make({Any(1.0)});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Fixture::Vec::make expects 2 arguments, got 1");
    }
    // The reordered native reads its second argument first.
    try {
        make({Any("first"), Any("second")});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Any does not represent a Real");
    }
    EXPECT_THROW(made->callDynamic("length", {Any(1.0)}), std::runtime_error);
    // The vector is (1, 2), so the length is the square root of 1 + 4.
    EXPECT_EQ(made->callDynamic("length", {}), Any(std::sqrt(5.0)));
}

TEST(Natives, GlueOfANativeIgnoringExtraArgumentsReadsOnlyTheDeclaredOnes)
{
    FixtureContext fixture;
    const auto vec = fixture.registry()
                         .findStaticFunction("Fixture::Vec::make")({Any(3.0), Any(4.0)})
                         .asObject();
    // The surplus arguments are a String, an undefined value and a Real. None of them may be
    // converted or counted as an error, and the Int 2 must act like 2.0.
    for (const auto& arguments : std::vector<std::vector<Any>>{
             {Any(2.0)}, {Any(2.0), Any("ignored")}, {Any(std::int64_t(2)), Any(), Any(7.0)}}) {
        // The vector (3, 4) has length 5, and 5 times 2 is 10.
        EXPECT_EQ(vec->callDynamic("scaled_length", arguments), Any(10.0));
    }
    try {
        vec->callDynamic("scaled_length", {});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The wording differs from the exact-count message: "at least" appears because surplus
        // arguments are accepted.
        EXPECT_EQ(std::string(error.what()),
                  "Fixture::Vec::scaled_length expects at least 1 arguments, got 0");
    }
}

TEST(Natives, GlueConvertingLastFirstReadsTheLastArgumentFirst)
{
    FixtureContext fixture;
    const auto weighted = fixture.registry().findStaticFunction("Fixture::Vec::weighted");
    const auto vec = fixture.registry()
                         .findStaticFunction("Fixture::Vec::make")({Any(3.0), Any(4.0)})
                         .asObject();
    // The implementation still takes the arguments in declared order.
    EXPECT_EQ(weighted({Any(2.0), Any(vec), Any("ignored")}), Any(10.0));
    // In the first row both arguments are wrong, and the complaint about an Object shows that the
    // last declared one is converted first. With a valid vector in its place, the second row fails
    // on the Real instead. The third row has no second argument to read, so the count has to be
    // checked before any conversion.
    const std::pair<std::vector<Any>, std::string> faults[] = {
        {{Any("first"), Any("second")}, "Any does not represent an Object"},
        {{Any("first"), Any(vec)}, "Any does not represent a Real"},
        {{Any(2.0)}, "Fixture::Vec::weighted expects at least 2 arguments, got 1"},
    };
    for (const auto& [arguments, message] : faults) {
        try {
            weighted(arguments);
            ADD_FAILURE() << "no error for " << message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(Natives, MethodsOfTheBaseAreNotFoundOnTheDerivedClass)
{
    FixtureContext fixture;
    const auto body = std::make_shared<Body>();
    body->setDynamic("label", Any("crate"));
    body->setDynamic("count", Any(std::int64_t(3)));
    EXPECT_EQ(body->callDynamic("describe", {}), Any("crate of 3"));
    const auto rigid = std::make_shared<RigidBody>();
    // Installed just before the failing call, so the earlier successful call on body is outside
    // the capture.
    log::LogCapture capture;
    EXPECT_TRUE(rigid->callDynamic("describe", {}).isUndefined());
    EXPECT_EQ(capture.texts(spdlog::level::err),
              (std::vector<std::string>{"describe was not found and will return Any::Undefined"}));
    // The failed lookup must not add an entry to the table either.
    EXPECT_EQ(RigidBody::s_methods.table.size(), 0u);
}

TEST(Natives, StaticsMethodsAndOperatorsWorkThroughLoads)
{
    FixtureContext fixture;
    // The literals 3, 4 and 2 are Ints given where the natives take Reals, so the load relies on
    // the same widening as direct calls.
    const auto root = fixture.load("M:\n"
                                   "    a is Fixture.Vec: Fixture.Vec.make(3, 4)\n"
                                   "    b is Fixture.Vec: Fixture.Vec.of(1, 1)\n"
                                   "    sum is Fixture.Vec: a + b\n"
                                   "    scaled is Fixture.Vec: 2 * a\n"
                                   "    negated is Fixture.Vec: -a\n"
                                   "    length is Real: a.length()\n"
                                   "    motor is Fixture.Parts.Motors.Servo\n");
    ASSERT_TRUE(fixture.errors().empty()) << fixture.errors().front();
    ASSERT_NE(root, nullptr);
    const auto a = std::dynamic_pointer_cast<Vec>(root->getDynamic("a").asObject());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x(), 3.0);
    EXPECT_EQ(a->y(), 4.0);
    const auto sum = std::dynamic_pointer_cast<Vec>(root->getDynamic("sum").asObject());
    // Each result follows from a = (3, 4) and b = (1, 1): the sum has x = 3 + 1, scaled has y = 2
    // * 4, negated has x = -3 and the length is 5.
    EXPECT_EQ(sum->x(), 4.0);
    EXPECT_EQ(root->resolveObjectPath("scaled")->getDynamic("y"), Any(8.0));
    EXPECT_EQ(root->resolveObjectPath("negated")->getDynamic("x"), Any(-3.0));
    EXPECT_EQ(root->getDynamic("length"), Any(5.0));
    const auto motor =
        std::dynamic_pointer_cast<Parts::Motors::Servo>(root->getDynamic("motor").asObject());
    ASSERT_NE(motor, nullptr);
    // The exact count catches a hook that runs twice as well as one that does not run.
    EXPECT_EQ(motor->hookRuns(), 1);
}

// raised is compared with the complete exception text, not with a part of it; what only labels the
// case in the test output.
struct RaisingCase {
    const char* what;
    std::string text;
    std::string raised;
};

TEST(Natives, RuntimeErrorsPropagateOutOfLoadsAndLeaveTheContextUsable)
{
    const std::vector<RaisingCase> cases = {
        {"a native's check",
         "M:\n    broken is Real: missing_name\n    v is Real: Fixture.Vec.checked(-1)\n",
         "checked needs a value of at least 0"},
        {"a field conversion",
         "M:\n    broken is Real: missing_name\n    b is Heavy\n"
         "trait T:\n    count is Real: 1.5\nHeavy is Fixture.Body:\n    with T\n",
         "Any does not represent an Int"},
    };
    for (const auto& [what, text, raised] : cases) {
        SCOPED_TRACE(what);
        FixtureContext fixture;
        try {
            fixture.load(text);
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), raised);
        }
        const auto reported = fixture.errors();
        ASSERT_FALSE(reported.empty());
        EXPECT_NE(reported.front().find("<no file>:2:"), std::string::npos) << reported.front();

        // Uses the same context again, since the point is that an exception leaves it able to load
        // and evaluate another model.
        const auto root = fixture.load("N:\n    v is Real: Fixture.Vec.checked(2)\n");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getDynamic("v"), Any(2.0));
    }
}

} // namespace
} // namespace velmora::Fixture
