// Model text using the Physics types, loaded with the Math and Physics model directories: the
// kind codes the model files give, material names and the default-material test, and a signal
// read of another kind raised out of the load.

#include "PhysicsTestSupport.h"

#include "velmora/Math/Math.h"
#include "velmora/Physics/Charges/LinearElasticMaterial.h"

#include "velmora/ErrorFormatter.h"
#include "velmora/ErrorReporter.h"
#include "velmora/LoadingContext.h"
#include "velmora/RuntimeContext.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::Physics {
namespace {

using Core::Any;
using Testing::valueAt;

// The fixture loads short model texts with both bundles registered and hands the root object to
// the tests, which read values from it by path. The constructor gives the context its model
// directories and then registers Math and Physics, which has to happen before the first load.
// GoogleTest makes a new fixture for each test, so loaded models and reported errors do not carry
// over. Most checks go through load(), which turns reported errors into failures; the last test
// calls the loader directly because it expects an exception.
class PhysicsLoad : public ::testing::Test {
protected:
    PhysicsLoad()
        : m_context({VELMORA_BUNDLE_Math_MODEL_DIR, VELMORA_BUNDLE_Physics_MODEL_DIR})
    {
        // Taken by reference so that both registrations land in the registry the context itself
        // uses.
        auto& registry = m_context.getRegistry();
        Math::registerBundle(registry);
        registerBundle(registry);
    }

    // The loaded model; every error the load reported fails the test.
    std::shared_ptr<Core::Object> load(const std::string& text)
    {
        auto root = Core::Api::loadModelFromString(text, std::nullopt, m_context);
        // ADD_FAILURE records the error and lets the function go on, which a fatal assertion could
        // not do in a function returning a value. The root may therefore still be null, and
        // callers assert it before use.
        for (const auto& error : m_context.getErrors()) {
            ADD_FAILURE() << ErrorFormatter().format(*error);
        }
        return root;
    }

    Core::Api::VelmoraContext m_context;
};

// Covers two rules on one set of materials: an empty name is replaced by the name of the model the
// object was made from, and a name given in the text stays.
TEST_F(PhysicsLoad, MaterialsAreNamedAfterTheirModelAndOnlyThePlainOneIsTheDefault)
{
    // The paths below start at Use, so Steel is reached only through its instance steel. The
    // members dense and typed both set the density to 7800 but differ in form, and their results
    // differ too: the default test does not go by the number.
    const auto root = load(R"(Steel is Physics.Charges.Material:
    density: 7800

Use:
    plain is Physics.Charges.Material
    other is Physics.Charges.Material
    dense is Physics.Charges.Material:
        density: 7800
    typed is Physics.Charges.Material:
        density is Real: 7800
    named is Physics.Charges.Material:
        unique_name: "mine"
    blank is Physics.Charges.Material:
        unique_name: ""
    steel is Steel
    elastic is Physics.Charges.LinearElasticMaterial
    plain_default is Bool: plain.is_default_material()
    dense_default is Bool: dense.is_default_material()
    typed_default is Bool: typed.is_default_material()
    steel_default is Bool: steel.is_default_material()
)");
    ASSERT_TRUE(root);
    struct Case {
        std::string path;
        Any expected;
    };
    const Case cases[] = {
        {"plain.unique_name", Any("Physics.Charges.Material")},
        {"other.unique_name", Any("Physics.Charges.Material")},
        {"dense.unique_name", Any("Physics.Charges.Material")},
        {"named.unique_name", Any("mine")},
        {"blank.unique_name", Any("Physics.Charges.Material")},
        {"steel.unique_name", Any("Steel")},
        {"elastic.unique_name", Any("Physics.Charges.LinearElasticMaterial")},
        {"plain.density", Any(1000.0)},
        // The model file's typed default declares the density; a plain assignment does not.
        {"plain_default", Any(true)},
        {"dense_default", Any(false)},
        {"typed_default", Any(true)},
        {"steel_default", Any(false)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valueAt(*root, c.path), c.expected) << c.path;
    }
    const auto elastic = root->resolveObjectPath("elastic");
    // The C++ method is called on a derived material here and answers false, although the text
    // never changed its density.
    EXPECT_FALSE(std::dynamic_pointer_cast<Charges::Material>(elastic)->is_default_material());
    // Only Material's own table holds the method.
    EXPECT_EQ(elastic->callDynamic("is_default_material", {}), Any::Undefined);
    // The surplus argument is ignored and does not raise.
    EXPECT_EQ(root->resolveObjectPath("plain")->callDynamic("is_default_material", {Any(1.0)}),
              Any(true));
}

// Makes materials straight from the registry, without any model text, and runs their
// initialisation by hand. The name then comes from the class, with dots in place of the colons of
// the key.
TEST_F(PhysicsLoad, MaterialsMadeWithoutADeclaration)
{
    const test::Registry registry;
    Core::RuntimeContext runtime(std::make_shared<ErrorReporter>());
    struct Case {
        std::string key;
        std::string nameBefore;
        std::string nameAfter;
    };
    const Case cases[] = {
        {"Physics::Charges::Material", "", "Physics.Charges.Material"},
        {"Physics::Charges::LinearElasticMaterial", "", "Physics.Charges.LinearElasticMaterial"},
        {"Physics::Charges::Material", "given", "given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " named \"" + c.nameBefore + "\"");
        const auto object = registry.make(c.key);
        object->setDynamic("unique_name", Any(c.nameBefore));
        const auto material = std::dynamic_pointer_cast<Charges::Material>(object);
        // The object has no declaration to look at, so it does not count as the default material
        // even though nothing on it was changed.
        EXPECT_FALSE(material->is_default_material());
        // The dynamic call finds the method on Material alone; for the elastic material it gives
        // Undefined, while the C++ call above works on both.
        EXPECT_EQ(object->callDynamic("is_default_material", {}),
                  c.key == "Physics::Charges::Material" ? Any(false) : Any::Undefined);
        object->triggerOnInit(runtime);
        EXPECT_EQ(material->unique_name(), c.nameAfter);
        EXPECT_TRUE(object->isInitialized());
        const auto uuid = object->getUuid();
        EXPECT_FALSE(uuid.empty());
        // Run again, it changes nothing.
        object->setDynamic("unique_name", Any(""));
        // The name is cleared first, so a second full run would fill it in again and be noticed.
        // It stays empty and the identifier stays the same.
        object->triggerOnInit(runtime);
        EXPECT_EQ(object->getUuid(), uuid);
        EXPECT_EQ(material->unique_name(), "");
    }
}

// Input and Output themselves carry 0, which is none of the codes 1 to 19. Signals of one kind
// share a code: the boolean ones have 15, and linear and relative velocity both have 5.
TEST_F(PhysicsLoad, InputsAndOutputsCarryTheCodeOfTheirKind)
{
    const std::pair<std::string, std::int64_t> codes[] = {
        {"Input", 0},
        {"Output", 0},
        {"AngleInput", 4},
        {"AngularVelocity1DInput", 7},
        {"BoolInput", 15},
        {"ActivateInput", 15},
        {"EnableInteractionInput", 15},
        {"EngageInput", 15},
        {"DurationInput", 19},
        {"Force1DInput", 11},
        {"FractionInput", 16},
        {"IntInput", 18},
        {"LinearVelocity1DInput", 5},
        {"Position1DInput", 1},
        {"Torque1DInput", 9},
        {"AngleOutput", 4},
        {"AngularVelocity1DOutput", 7},
        {"BoolOutput", 15},
        {"ActivatedOutput", 15},
        {"EngagedOutput", 15},
        {"InteractionEnabledOutput", 15},
        {"DurationOutput", 19},
        {"Force1DOutput", 11},
        {"FractionOutput", 16},
        {"IntOutput", 18},
        {"LinearVelocity1DOutput", 5},
        {"Position1DOutput", 1},
        {"RelativeVelocity1DOutput", 5},
        {"Torque1DOutput", 9},
    };
    std::string text = "Signals:\n";
    // The member name is the class name behind m_, for example "m_AngleInput is
    // Physics.Signals.AngleInput", so the second loop can find each object from the same table.
    for (const auto& [name, code] : codes) {
        text += "    m_" + name + " is Physics.Signals." + name + "\n";
    }
    const auto root = load(text);
    ASSERT_TRUE(root);
    for (const auto& [name, code] : codes) {
        const auto object = root->resolveObjectPath("m_" + name);
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->getDynamic("type"), Any(code)) << name;
        // Inputs and outputs differ in their second field, so the ending of the name decides which
        // one is read.
        const auto field = name.ends_with("Input") ? "reference_id" : "enabled";
        EXPECT_EQ(object->getDynamic(field), name.ends_with("Input") ? Any("") : Any(true)) << name;
    }
}

// One joint serves as the source of both an input and an output, and both must give back that same
// object. The model also fills the joint's own two signals, which are null pointers when the
// object comes straight from the registry.
TEST_F(PhysicsLoad, InteractionsAndTheirBooleanSignals)
{
    const auto root = load(R"(Use:
    joint is Physics.Interactions.Interaction1DOF
    enable is Physics.Signals.EnableInteractionInput:
        source: joint
    enabled is Physics.Signals.InteractionEnabledOutput:
        source: joint
    lock is Physics.KinematicLock
)");
    ASSERT_TRUE(root);
    const auto joint = root->resolveObjectPath("joint");
    struct Case {
        std::string path;
        Any expected;
    };
    const Case cases[] = {
        {"enable.source", Any(joint)},
        {"enabled.source", Any(joint)},
        {"joint.enabled", Any(true)},
        {"joint.charges", Any(std::vector<Any>{})},
        {"joint.enable_interaction_input.type", Any(std::int64_t{15})},
        {"joint.interaction_enabled_output.enabled", Any(true)},
        {"lock.bodies", Any(std::vector<Any>{})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valueAt(*root, c.path), c.expected) << c.path;
    }
}

// Calls the native functions from model text and checks that objects passed as arguments are kept
// by identity and not copied.
TEST_F(PhysicsLoad, SignalNativesThroughModelText)
{
    const auto root = load(R"(Use:
    out is Physics.Signals.Force1DOutput
    target is Physics.Signals.Torque1DInput
    force is Physics.Signals.ValueOutputSignal: Physics.Signals.ValueOutputSignal.from_force_1d(2, out)
    read is Real: force.as_force_1d()
    real is Bool: force.is_real()
    where is Math.Vec3: Math.Vec3.from_xyz(1, 2, 3)
    position is Physics.Signals.ValueOutputSignal: Physics.Signals.ValueOutputSignal.from_position_3d(where, out)
    send is Physics.Signals.RealInputSignal: Physics.Signals.RealInputSignal.create(0.5, target)
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(valueAt(*root, "read"), Any(2.0));
    EXPECT_EQ(valueAt(*root, "real"), Any(true));
    EXPECT_EQ(valueAt(*root, "force.source"), Any(root->resolveObjectPath("out")));
    // The first value is the typed value held by the signal and the second is the vector inside
    // it, which must be the very object named where.
    EXPECT_EQ(valueAt(*root, "position.value.value"), Any(root->resolveObjectPath("where")));
    EXPECT_EQ(valueAt(*root, "send.value"), Any(0.5));
    EXPECT_EQ(valueAt(*root, "send.target"), Any(root->resolveObjectPath("target")));
}

// The flag signal holds a BoolValue, so reading it as an angle throws, and the exception leaves
// the load instead of being collected among the context's errors.
TEST_F(PhysicsLoad, AReadOfAnotherKindRaisesOutOfTheLoadAndTheContextLoadsAgain)
{
    const std::string faulty = R"(Faulty:
    out is Physics.Signals.BoolOutput
    flag is Physics.Signals.ValueOutputSignal: Physics.Signals.ValueOutputSignal.from_bool(true, out)
    angle is Real: flag.as_angle()
)";
    EXPECT_EQ(
        test::raised([&] { Core::Api::loadModelFromString(faulty, std::nullopt, m_context); }),
        "Value is not a Physics::Signals::AngleValue!");
    // The same context loads again (it reads the bundles' documents a second time, so it
    // reports their symbols again: only the model is looked at).
    const auto root = Core::Api::loadModelFromString(
        "Fine:\n    angle is Physics.Signals.AngleValue: Physics.Signals.AngleValue.create(0.5)\n",
        std::nullopt, m_context);
    // The earlier exception must not leave the context unusable, so a valid model has to give a
    // root here.
    ASSERT_TRUE(root);
    EXPECT_EQ(valueAt(*root, "angle.value"), Any(0.5));
}

} // namespace
} // namespace velmora::Physics
