// The fields of every Physics class as a fresh object lists them, which objects the typed
// inputs' and outputs' sources keep, the kind codes of InputOutputType and the trait interfaces.

#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <type_traits>

namespace velmora::Physics {
namespace {

using Core::Any;
using test::entryNames;
using test::prefixed;
using test::raised;

// These tests make Physics objects by their registry key and compare what the dynamic interface
// reports with tables written out by hand. One table of cases gives the declared entries and the
// number of object fields per class, and the two lists of typed signals feed both that table and
// the test of which sources are kept. Further tests cover rejected and converted assignments, the
// kind codes and the shape of the trait interfaces. Each test builds its own registry, so no test
// depends on another having run.
struct EntryCase {
    std::vector<std::string> classes;
    std::vector<std::string> entries;
    // The entries extractObjectFieldsTo appends for a fresh object (empty pointers).
    std::size_t objectFields = 0;
};

// The last three names are further boolean inputs beside BoolInput. A name added here is picked up
// by the entry table and by the source test, so the total of 98 classes changes with it, and a
// boolean one must also be added to isBoolean.
const std::vector<std::string> typedInputs =
    prefixed("Physics::Signals::",
             {"AngleInput", "AngularVelocity1DInput", "BoolInput", "DurationInput", "Force1DInput",
              "FractionInput", "IntInput", "LinearVelocity1DInput", "Position1DInput",
              "Torque1DInput", "ActivateInput", "EnableInteractionInput", "EngageInput"});

// There are 14 outputs against 13 inputs, because RelativeVelocity1DOutput has no input
// counterpart.
const std::vector<std::string> typedOutputs = prefixed(
    "Physics::Signals::", {"AngleOutput", "AngularVelocity1DOutput", "BoolOutput", "DurationOutput",
                           "Force1DOutput", "FractionOutput", "IntOutput", "LinearVelocity1DOutput",
                           "Position1DOutput", "RelativeVelocity1DOutput", "Torque1DOutput",
                           "ActivatedOutput", "EngagedOutput", "InteractionEnabledOutput"});

// Expected entries stand in sorted order with inherited and own names mixed, as
// LinearElasticMaterial shows with density from Material first and its own youngs_modulus last. An
// underscore sorts before a letter, which puts enable_interaction_input ahead of enabled. The
// object count covers single pointers only: SurfaceContact::Model lists ten names, of which seven
// are pointers, while the bodies array of KinematicLock is empty in a fresh object and adds
// nothing.
std::vector<EntryCase> entryCases()
{
    // Keys are compared as full strings, so the prefix has to keep its trailing colons for the
    // class names appended below.
    const std::string dissipation = "Physics::Interactions::Dissipation::";
    return {
        {prefixed("Physics::",
                  {"Bodies::Inertia", "Bodies::Kinematics", "Charges::Charge", "System",
                   "Interactions::Adhesion::DefaultAdhesion",
                   "Interactions::Clearance::DefaultClearance",
                   "Interactions::Dissipation::DefaultDissipation",
                   "Interactions::Dissipation::DefaultFriction",
                   "Interactions::Flexibility::DefaultFlexibility",
                   "Interactions::Flexibility::Rigid", "Interactions::Toughness::DefaultToughness",
                   "Interactions::Toughness::Unbreakable", "Signals::Value"}),
         {}},
        {{"Physics::Bodies::Body"}, {"inertia", "kinematics"}, 2},
        {{"Physics::Charges::ContactGeometry"}, {"material"}, 1},
        {{"Physics::Charges::Material"}, {"density", "unique_name"}},
        {{"Physics::Charges::LinearElasticMaterial"},
         {"density", "dissipation", "flexibility", "unique_name", "youngs_modulus"},
         2},
        {{"Physics::KinematicLock"}, {"bodies"}},
        {{"Physics::Interactions::Adhesion::ConstantForceAdhesion"}, {"force"}},
        {{"Physics::Interactions::Clearance::ConstantAngleClearance"}, {"angle"}},
        {{"Physics::Interactions::Clearance::ConstantDistanceClearance"}, {"distance"}},
        {{dissipation + "AsymmetricLimitFriction"}, {"negative_limit", "positive_limit"}},
        {{dissipation + "ConstantLimitFriction"}, {"limit"}},
        {{dissipation + "ConstantViscousSurfaceFriction"}, {"viscosity"}},
        {{dissipation + "ConstraintRelaxationTimeDamping"}, {"relaxation_time"}},
        {{dissipation + "MechanicalDamping"}, {"damping_constant"}},
        {prefixed(dissipation, {"DefaultDryFriction", "DryBoxFriction", "DryConeFriction",
                                "DryScaleBoxFriction"}),
         {"coefficient"}},
        {{dissipation + "DryConstantNormalForceFriction"}, {"coefficient", "normal_force"}},
        {{dissipation + "DryDepthScaledConstantNormalForceFriction"},
         {"coefficient", "depth_factor", "normal_force"}},
        {prefixed("Physics::Interactions::",
                  {"Flexibility::LinearElastic", "SurfaceContact::PatchElasticity",
                   "SurfaceContact::PointwiseElasticity"}),
         {"stiffness"}},
        {{"Physics::Interactions::Interaction"},
         {"charges", "enable_interaction_input", "enabled", "interaction_enabled_output"},
         2},
        {{"Physics::Interactions::Interaction1DOF"},
         {"charges", "enable_interaction_input", "enabled", "interaction_enabled_output",
          "max_effort", "min_effort"},
         2},
        {{"Physics::Interactions::SurfaceContact::Model"},
         {"adhesion", "clearance", "dissipation", "enabled", "friction", "material_1", "material_2",
          "normal_flexibility", "normal_restitution", "tangential_restitution"},
         7},
        {{"Physics::Interactions::Toughness::ThresholdFracture"}, {"fracture_point"}},
        {{"Physics::Interactions::Toughness::ThresholdPlastic"}, {"yield_point"}},
        {{"Physics::Interactions::Toughness::ThresholdPlasticFracture"},
         {"fracture_point", "yield_point"}},
        {{"Physics::Signals::InputOutputType"},
         {"Acceleration3D", "Angle", "AngularAcceleration3D", "AngularVelocity1D",
          "AngularVelocity3D", "Boolean", "Composite", "Duration", "Force1D", "Force3D", "Integer",
          "Percentage", "Position1D", "Position3D", "RPY", "Torque1D", "Torque3D", "Velocity1D",
          "Velocity3D"}},
        {{"Physics::Signals::Input"}, {"reference_id", "type"}},
        {{"Physics::Signals::Output"}, {"enabled", "type"}},
        {typedInputs, {"reference_id", "source", "type"}, 1},
        {typedOutputs, {"enabled", "source", "type"}, 1},
        {{"Physics::Signals::InputSignal"}, {"target"}, 1},
        {prefixed("Physics::Signals::", {"BoolInputSignal", "IntInputSignal", "RealInputSignal"}),
         {"target", "value"},
         1},
        {{"Physics::Signals::Vec3InputSignal"}, {"target", "value"}, 2},
        {{"Physics::Signals::OutputSignal"}, {"source"}, 1},
        {{"Physics::Signals::ValueOutputSignal"}, {"source", "value"}, 2},
        {prefixed("Physics::Signals::",
                  {"BoolValue", "IntValue", "RealValue", "AngleValue", "AngularVelocity1DValue",
                   "DistanceValue", "DurationValue", "Force1DValue", "FractionValue",
                   "Torque1DValue", "Velocity1DValue"}),
         {"value"}},
        {prefixed("Physics::Signals::",
                  {"Vec3Value", "Acceleration3DValue", "AngularAcceleration3DValue",
                   "AngularVelocity3DValue", "Force3DValue", "Position3DValue", "RPYvalue",
                   "Torque3DValue", "Velocity3DValue"}),
         {"value"},
         1},
    };
}

TEST(PhysicsFields, EveryClassListsItsFieldsThenTheDynamicOnes)
{
    const test::Registry registry;
    // Collects the keys over all the cases, which lets the test notice a class listed twice and
    // check the total at the end.
    std::set<std::string> covered;
    for (const auto& c : entryCases()) {
        for (const auto& key : c.classes) {
            SCOPED_TRACE(key);
            // The second member of the insert result is false when the key is already there, so a
            // class that appears in two cases fails here under its own trace.
            EXPECT_TRUE(covered.insert(key).second);
            const auto object = registry.make(key);
            // The type names run from the root to the object's own class, so the last one must be
            // the key with the outer namespace in front. This shows that the key made that very
            // class and not a base of it.
            EXPECT_EQ(object->getTypeNames().back(), "velmora::" + key);
            EXPECT_EQ(entryNames(*object), c.entries);
            std::vector<std::shared_ptr<Core::Object>> objects;
            // Empty pointers are appended as well, so the size of the list is the number of object
            // fields and not the number of objects held. For a fresh Body the list is two null
            // pointers.
            object->extractObjectFieldsTo(objects);
            EXPECT_EQ(objects.size(), c.objectFields);
            // Together with the size check above, this proves that the whole list is null. The
            // cast matches the signed type std::count returns, which avoids a comparison of signed
            // with unsigned.
            EXPECT_EQ(std::count(objects.begin(), objects.end(), nullptr),
                      static_cast<std::ptrdiff_t>(c.objectFields));
            // A name no class declares sorts first but lists after every declared field.
            object->setDynamic("a_dynamic", Any(1.0));
            // The expectation is the declared list with the new name at its end. For
            // SurfaceContact::Model plain sorting would put a_dynamic before adhesion, so a
            // listing that merged both kinds of field would fail.
            auto withDynamic = c.entries;
            withDynamic.push_back("a_dynamic");
            EXPECT_EQ(entryNames(*object), withDynamic);
        }
    }
    // The inserts above reject duplicates, so this number counts distinct classes. It has to be
    // raised together with the table when a class is added, and it fails if a row is dropped by
    // accident.
    EXPECT_EQ(covered.size(), 98u);
}

// The chains are compared whole, so a missing or extra level fails as well as a wrong order. The
// three classes cover one, two and two steps below Core::Object's direct child or the child
// itself.
TEST(PhysicsFields, TypeNamesRunFromTheRootToTheClass)
{
    const test::Registry registry;
    EXPECT_EQ(
        registry.make("Physics::Charges::LinearElasticMaterial")->getTypeNames(),
        (std::vector<std::string>{"velmora::Core::Object", "velmora::Physics::Charges::Material",
                                  "velmora::Physics::Charges::LinearElasticMaterial"}));
    EXPECT_EQ(registry.make("Physics::Signals::AngleValue")->getTypeNames(),
              (std::vector<std::string>{"velmora::Core::Object", "velmora::Physics::Signals::Value",
                                        "velmora::Physics::Signals::RealValue",
                                        "velmora::Physics::Signals::AngleValue"}));
    // EngageInput reaches Input through BoolInput, which is why it is treated as a boolean input
    // in the source test below.
    EXPECT_EQ(registry.make("Physics::Signals::EngageInput")->getTypeNames(),
              (std::vector<std::string>{"velmora::Core::Object", "velmora::Physics::Signals::Input",
                                        "velmora::Physics::Signals::BoolInput",
                                        "velmora::Physics::Signals::EngageInput"}));
}

// Tries 27 signals against four sources, 108 pairs in total. Only the 8 boolean signals combined
// with the 2 interaction classes keep their source, which makes 16 pairs; in the other 92 the
// assignment succeeds without raising and leaves the source empty.
TEST(PhysicsFields, TypedSourcesKeepOnlyObjectsCarryingTheirTrait)
{
    const test::Registry registry;
    // The boolean names are spelled out instead of being found through a cast to the trait, so the
    // expectation does not rest on the class hierarchy under test.
    const auto isBoolean = [](const std::string& key) {
        for (const char* name :
             {"BoolInput", "ActivateInput", "EnableInteractionInput", "EngageInput", "BoolOutput",
              "ActivatedOutput", "EngagedOutput", "InteractionEnabledOutput"}) {
            // The whole key is compared, since a search for part of a name could match another
            // class.
            if (key == std::string("Physics::Signals::") + name) {
                return true;
            }
        }
        return false;
    };
    auto typed = typedInputs;
    typed.insert(typed.end(), typedOutputs.begin(), typedOutputs.end());
    for (const auto& key : typed) {
        for (const char* sourceKey :
             {"Physics::Interactions::Interaction", "Physics::Interactions::Interaction1DOF",
              "Physics::Bodies::Body", "Physics::Charges::Material"}) {
            SCOPED_TRACE(key + " given a " + sourceKey);
            // A new signal and a new source for each pair keep a source accepted in one pass from
            // showing up in the next.
            const auto signal = registry.make(key);
            const auto source = registry.make(sourceKey);
            signal->setDynamic("source", Any(source));
            // The search also matches the Interactions part of a key. That is harmless for the
            // four sources used, but a class such as one from Interactions::Dissipation, if added
            // to the list, would count as an interaction here.
            const bool interaction =
                std::string(sourceKey).find("Interaction") != std::string::npos;
            // A refused object is expected to read back as Undefined, the same as a source that
            // was never set.
            const Any expected = isBoolean(key) && interaction ? Any(source) : Any::Undefined;
            // The whole object comes back, not the interface.
            EXPECT_EQ(signal->getDynamic("source"), expected);
            std::vector<std::shared_ptr<Core::Object>> objects;
            signal->extractObjectFieldsTo(objects);
            // This has to stop the test on failure, because front() on an empty vector is
            // undefined behaviour. The size is 1 in both outcomes, since an empty source still
            // contributes a null pointer.
            ASSERT_EQ(objects.size(), 1u);
            // Wrapping a null pointer in an Any must compare equal to Undefined, so one expected
            // value serves for both the kept and the refused case.
            EXPECT_EQ(Any(objects.front()), expected);
        }
    }
}

// Separates three outcomes of an assignment: a live reference is stored, a value that is no object
// raises and changes nothing, and a reference to a destroyed object clears the field.
TEST(PhysicsFields, SourceAssignmentEdges)
{
    const test::Registry registry;
    const auto input = registry.make("Physics::Signals::EnableInteractionInput");
    const auto interaction = registry.make("Physics::Interactions::Interaction1DOF");
    // A weak reference is accepted like a shared one. The local variable interaction keeps the
    // object alive, so the reference can still be resolved when it is assigned.
    input->setDynamic("source", Any(std::weak_ptr<Core::Object>(interaction)));
    EXPECT_EQ(input->getDynamic("source"), Any(interaction));

    // A value of another kind raises and keeps the source.
    EXPECT_EQ(raised([&] { input->setDynamic("source", Any("joint")); }),
              "Any does not represent an Object");
    // An empty Any does not clear the field; it raises just as the string does.
    EXPECT_EQ(raised([&] { input->setDynamic("source", Any()); }),
              "Any does not represent an Object");
    // Reading after both failures shows that neither of them touched the source stored before.
    EXPECT_EQ(input->getDynamic("source"), Any(interaction));

    // A name differing in case is a dynamic field.
    input->setDynamic("Source", Any(2.0));
    EXPECT_EQ(input->getDynamic("Source"), Any(2.0));
    // The declared field still holds the interaction, so the two spellings are stored apart.
    EXPECT_EQ(input->getDynamic("source"), Any(interaction));

    // A reference whose object is gone empties the source.
    const auto output = registry.make("Physics::Signals::BoolOutput");
    // The source is filled first, because an output that had never had one would also read
    // Undefined and the check at the end would prove nothing.
    output->setDynamic("source", Any(interaction));
    Any gone;
    {
        // The only owning pointer lives in this block. When the block ends the object is
        // destroyed, and gone is left with an expired reference.
        const auto other = registry.make("Physics::Interactions::Interaction");
        gone = Any(std::weak_ptr<Core::Object>(other));
    }
    output->setDynamic("source", std::move(gone));
    EXPECT_EQ(output->getDynamic("source"), Any::Undefined);
}

// Goes through the conversions a typed field accepts. An integer widens into a real field, while
// the other mismatches tried on scalar fields raise and leave the old value. Object fields differ:
// an object of an unsuitable class empties them without raising.
TEST(PhysicsFields, ScalarFieldsTakeTheirKindOnly)
{
    const test::Registry registry;
    const auto output = registry.make("Physics::Signals::AngleOutput");
    output->setDynamic("type", Any(std::int64_t{4}));
    output->setDynamic("enabled", Any(false));
    // The real 4.0 is refused although it has no fraction, so the check goes by the kind of the
    // value and not by whether it would fit.
    EXPECT_EQ(raised([&] { output->setDynamic("type", Any(4.0)); }),
              "Any does not represent an Int");
    // The integer 1 does not stand in for true.
    EXPECT_EQ(raised([&] { output->setDynamic("enabled", Any(std::int64_t{1})); }),
              "Any does not represent a Bool");
    // Both fields were set to known values before the failed assignments, so these reads show that
    // nothing was half written.
    EXPECT_EQ(output->getDynamic("type"), Any(std::int64_t{4}));
    EXPECT_EQ(output->getDynamic("enabled"), Any(false));

    const auto input = registry.make("Physics::Signals::Torque1DInput");
    EXPECT_EQ(raised([&] { input->setDynamic("reference_id", Any(1.0)); }),
              "Any does not represent a String");
    EXPECT_EQ(input->getDynamic("reference_id"), Any(""));

    const auto real = registry.make("Physics::Signals::RealValue");
    // The one conversion accepted here goes from integer to real: 2 is stored and read back as
    // 2.0.
    real->setDynamic("value", Any(std::int64_t{2}));
    EXPECT_EQ(real->getDynamic("value"), Any(2.0));
    const auto integer = registry.make("Physics::Signals::IntValue");
    integer->setDynamic("value", Any(std::int64_t{2}));
    // The opposite direction raises and does not round, so the 2 stored before is still there
    // afterwards.
    EXPECT_EQ(raised([&] { integer->setDynamic("value", Any(2.5)); }),
              "Any does not represent an Int");
    EXPECT_EQ(integer->getDynamic("value"), Any(std::int64_t{2}));
    const auto flag = registry.make("Physics::Signals::BoolValue");
    // The capital letter makes this a dynamic field, so the declared value stays false while the
    // new one reads true.
    flag->setDynamic("Value", Any(true));
    EXPECT_EQ(flag->getDynamic("value"), Any(false));
    EXPECT_EQ(flag->getDynamic("Value"), Any(true));

    // An object of another class empties an object field, also inside an array.
    const auto signal = registry.make("Physics::Signals::RealInputSignal");
    signal->setDynamic("target", Any(registry.make("Physics::Signals::Output")));
    EXPECT_EQ(signal->getDynamic("target"), Any::Undefined);
    const auto contact = registry.make("Physics::Interactions::SurfaceContact::Model");
    const auto damping = registry.make("Physics::Interactions::Dissipation::MechanicalDamping");
    // The same damping object is offered to two fields. It is no friction, so that field stays
    // empty, but it is a dissipation and is kept there.
    contact->setDynamic("friction", Any(damping));
    contact->setDynamic("dissipation", Any(damping));
    EXPECT_EQ(contact->getDynamic("friction"), Any::Undefined);
    EXPECT_EQ(contact->getDynamic("dissipation"), Any(damping));
    const auto joint = registry.make("Physics::Interactions::Interaction1DOF");
    const auto charge = registry.make("Physics::Charges::ContactGeometry");
    // The array keeps its length and order: the repeated charge stays twice, and the Body, which
    // is no charge, leaves Undefined in the third place instead of being dropped.
    joint->setDynamic("charges",
                      Any(std::vector<Any>{Any(charge), Any(charge),
                                           Any(registry.make("Physics::Bodies::Body"))}));
    EXPECT_EQ(joint->getDynamic("charges"),
              Any(std::vector<Any>{Any(charge), Any(charge), Any::Undefined}));
    const auto friction = registry.make(
        "Physics::Interactions::Dissipation::DryDepthScaledConstantNormalForceFriction");
    friction->setDynamic("coefficient", Any(0.3));
    EXPECT_EQ(friction->getDynamic("coefficient"), Any(0.3));
    // An array field with nothing in it reads as an empty array, whereas the empty pointer in the
    // next check reads as Undefined.
    EXPECT_EQ(registry.make("Physics::KinematicLock")->getDynamic("bodies"),
              Any(std::vector<Any>{}));
    EXPECT_EQ(registry.make("Physics::Bodies::Body")->getDynamic("inertia"), Any::Undefined);
}

// Checks the codes twice, through the dynamic entries and through the C++ accessors, and shows
// that they are ordinary fields of one object which a caller can overwrite.
TEST(PhysicsFields, InputOutputTypeHoldsTheKindCodes)
{
    const test::Registry registry;
    const auto codes = registry.make("Physics::Signals::InputOutputType");
    std::vector<std::pair<std::string, Any>> entries;
    codes->extractEntriesTo(entries);
    std::vector<std::int64_t> values;
    for (const auto& [name, value] : entries) {
        values.push_back(value.asInt());
    }
    // The values follow the sorted names, so 13 belongs to Acceleration3D, 4 to Angle and 6 to
    // Velocity3D. They are the numbers 1 to 19, each used once, which keeps two kinds from sharing
    // a code.
    EXPECT_EQ(values, (std::vector<std::int64_t>{13, 4, 14, 7, 8, 15, 17, 19, 11, 12, 18, 16, 1, 2,
                                                 3, 9, 10, 5, 6}));

    codes->setDynamic("Angle", Any(std::int64_t{40}));
    EXPECT_EQ(codes->getDynamic("Angle"), Any(std::int64_t{40}));
    EXPECT_EQ(raised([&] { codes->setDynamic("Angle", Any(4.0)); }),
              "Any does not represent an Int");
    // A second object still has 4 for Angle after the first was set to 40, so the codes are not
    // shared between objects.
    const Signals::InputOutputType fresh;
    EXPECT_EQ(fresh.Angle(), 4);
    EXPECT_EQ(fresh.Position1D(), 1);
    EXPECT_EQ(fresh.Boolean(), 15);
    EXPECT_EQ(fresh.Duration(), 19);
}

// The size test allows for the virtual table pointer and nothing more, so a data member would make
// it fail. The base test keeps a trait from bringing a second Core::Object into a class that
// already derives from it.
template <typename Trait>
constexpr bool isEmptyInterface()
{
    return std::has_virtual_destructor_v<Trait> && !std::is_base_of_v<Core::Object, Trait> &&
           sizeof(Trait) == sizeof(void*);
}

// Adds 1 for each trait that passes and 0 for one that does not. The fold over + has no value for
// an empty pack, so at least one trait must be named.
template <typename... Traits>
constexpr std::size_t countEmptyInterfaces()
{
    return (std::size_t{isEmptyInterface<Traits>() ? 1u : 0u} + ...);
}

TEST(PhysicsFields, TwentyOneTraitInterfacesAndInteractionsCarryTheBooleanOnes)
{
    using namespace Signals;
    // The sum is worked out at compile time, but it is compared at run time below, so a trait that
    // fails shows up as a total of 9 in the test report and not as a build error.
    constexpr auto inputs =
        countEmptyInterfaces<AngleInputTrait, AngularVelocity1DInputTrait, BoolInputTrait,
                             DurationInputTrait, Force1DInputTrait, FractionInputTrait,
                             IntInputTrait, LinearVelocity1DInputTrait, Position1DInputTrait,
                             Torque1DInputTrait>();
    constexpr auto outputs =
        countEmptyInterfaces<AngleOutputTrait, AngularVelocity1DOutputTrait, BoolOutputTrait,
                             DurationOutputTrait, Force1DOutputTrait, FractionOutputTrait,
                             IntOutputTrait, LinearVelocity1DOutputTrait, Position1DOutputTrait,
                             RelativeVelocity1DOutputTrait, Torque1DOutputTrait>();
    EXPECT_EQ(inputs, 10u);
    // Outputs have one trait more than inputs, the one for relative velocity.
    EXPECT_EQ(outputs, 11u);

    const test::Registry registry;
    for (const char* key :
         {"Physics::Interactions::Interaction", "Physics::Interactions::Interaction1DOF"}) {
        const auto interaction = registry.make(key);
        // The traits do not derive from Core::Object, so this cast goes sideways through the full
        // object and succeeds only if its class inherits the trait.
        EXPECT_TRUE(std::dynamic_pointer_cast<BoolInputTrait>(interaction)) << key;
        EXPECT_TRUE(std::dynamic_pointer_cast<BoolOutputTrait>(interaction)) << key;
        EXPECT_FALSE(std::dynamic_pointer_cast<AngleOutputTrait>(interaction)) << key;
        // Traits are C++ interfaces only: no factory may be found under a trait's name, so model
        // text cannot make one.
        EXPECT_EQ(registry.context().findTypeFactory(std::string(key) + "Trait"), nullptr);
    }
    EXPECT_EQ(registry.context().findTypeFactory("Physics::Signals::BoolInputTrait"), nullptr);
}

} // namespace
} // namespace velmora::Physics
