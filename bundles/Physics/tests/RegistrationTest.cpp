// The Physics registration: the registry holds exactly the bundle's 98 factory keys and 41 static
// keys beside Math's untouched entries, no operators, and the two method tables; registering
// again or into a second context changes no count.

#include "PhysicsTestSupport.h"

#include "velmora/Math/Math.h"
#include "velmora/Physics/Physics.h"

#include "velmora/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velmora::Physics {
namespace {

using Core::Registry;
using test::prefixed;

// Checks what registering the Physics bundle leaves in a Core registry. Builder functions write
// out the expected factory keys, static keys and method names from shared prefixes and one list of
// value kinds, and expectRegistered looks them up and compares the method tables. The tests add
// what lookups of expected keys can't show: the totals, keys that must be absent, and Math entries
// that stay as they were when both bundles share a registry. A registry has to go through
// registerBundle before expectRegistered is called on it.
std::vector<std::string> factoryKeys()
{
    // The prefix Physics:: appears twice, for KinematicLock and for System. The keys are only
    // counted and looked up, so the order of the groups does not matter. The names must stay
    // distinct, though: a repeated one would still count toward the 98 and hide a registered key
    // that the lists lack.
    const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
        {"Physics::Bodies::", {"Body", "Inertia", "Kinematics"}},
        {"Physics::Charges::", {"Charge", "ContactGeometry", "LinearElasticMaterial", "Material"}},
        {"Physics::Interactions::Adhesion::", {"ConstantForceAdhesion", "DefaultAdhesion"}},
        {"Physics::Interactions::Clearance::",
         {"ConstantAngleClearance", "ConstantDistanceClearance", "DefaultClearance"}},
        {"Physics::Interactions::Dissipation::",
         {"AsymmetricLimitFriction", "ConstantLimitFriction", "ConstantViscousSurfaceFriction",
          "ConstraintRelaxationTimeDamping", "DefaultDissipation", "DefaultDryFriction",
          "DefaultFriction", "DryBoxFriction", "DryConeFriction", "DryConstantNormalForceFriction",
          "DryDepthScaledConstantNormalForceFriction", "DryScaleBoxFriction", "MechanicalDamping"}},
        {"Physics::Interactions::Flexibility::", {"DefaultFlexibility", "LinearElastic", "Rigid"}},
        {"Physics::Interactions::", {"Interaction", "Interaction1DOF"}},
        {"Physics::Interactions::SurfaceContact::",
         {"Model", "PatchElasticity", "PointwiseElasticity"}},
        {"Physics::Interactions::Toughness::",
         {"DefaultToughness", "ThresholdFracture", "ThresholdPlastic", "ThresholdPlasticFracture",
          "Unbreakable"}},
        {"Physics::", {"KinematicLock"}},
        {"Physics::Signals::",
         {"Acceleration3DValue",
          "ActivateInput",
          "ActivatedOutput",
          "AngleInput",
          "AngleOutput",
          "AngleValue",
          "AngularAcceleration3DValue",
          "AngularVelocity1DInput",
          "AngularVelocity1DOutput",
          "AngularVelocity1DValue",
          "AngularVelocity3DValue",
          "BoolInput",
          "BoolInputSignal",
          "BoolOutput",
          "BoolValue",
          "DistanceValue",
          "DurationInput",
          "DurationOutput",
          "DurationValue",
          "EnableInteractionInput",
          "EngageInput",
          "EngagedOutput",
          "Force1DInput",
          "Force1DOutput",
          "Force1DValue",
          "Force3DValue",
          "FractionInput",
          "FractionOutput",
          "FractionValue",
          "Input",
          "InputOutputType",
          "InputSignal",
          "IntInput",
          "IntInputSignal",
          "IntOutput",
          "IntValue",
          "InteractionEnabledOutput",
          "LinearVelocity1DInput",
          "LinearVelocity1DOutput",
          "Output",
          "OutputSignal",
          "Position1DInput",
          "Position1DOutput",
          "Position3DValue",
          "RPYvalue",
          "RealInputSignal",
          "RealValue",
          "RelativeVelocity1DOutput",
          "Torque1DInput",
          "Torque1DOutput",
          "Torque1DValue",
          "Torque3DValue",
          "Value",
          "ValueOutputSignal",
          "Vec3InputSignal",
          "Vec3Value",
          "Velocity1DValue",
          "Velocity3DValue"}},
        {"Physics::", {"System"}},
    };
    std::vector<std::string> keys;
    for (const auto& [prefix, names] : groups) {
        const auto group = prefixed(prefix, names);
        // The list grows group by group: 3 keys after Bodies, 7 after Charges, 9 after Adhesion,
        // and 98 once System is in.
        keys.insert(keys.end(), group.begin(), group.end());
    }
    return keys;
}

// Suffixes shared by the from_ keys and the as_ method names, 18 in all. One more entry raises
// both the 41 static keys and the 21 methods by one, so the expected numbers have to change with
// it. Neither real nor vec3 belongs here, because they have no from_ key.
const std::vector<std::string> valueKinds = {
    "angle",
    "angular_velocity_1d",
    "distance",
    "force_1d",
    "velocity_1d",
    "torque_1d",
    "acceleration_3d",
    "angular_acceleration_3d",
    "angular_velocity_3d",
    "force_3d",
    "torque_3d",
    "velocity_3d",
    "position_3d",
    "rpy",
    "int",
    "bool",
    "fraction",
    "duration",
};

// Joins two parts: 23 create keys written out, 18 for values and 5 for signals, then one from_ key
// for each of the 18 value kinds, which makes 41.
std::vector<std::string> staticKeys()
{
    auto keys = prefixed("Physics::Signals::", {"Acceleration3DValue::create",
                                                "AngleValue::create",
                                                "AngularAcceleration3DValue::create",
                                                "AngularVelocity1DValue::create",
                                                "AngularVelocity3DValue::create",
                                                "BoolValue::create",
                                                "DistanceValue::create",
                                                "DurationValue::create",
                                                "Force1DValue::create",
                                                "Force3DValue::create",
                                                "FractionValue::create",
                                                "IntValue::create",
                                                "Position3DValue::create",
                                                "RPYvalue::create",
                                                "Torque1DValue::create",
                                                "Torque3DValue::create",
                                                "Velocity1DValue::create",
                                                "Velocity3DValue::create",
                                                "BoolInputSignal::create",
                                                "IntInputSignal::create",
                                                "RealInputSignal::create",
                                                "Vec3InputSignal::create",
                                                "ValueOutputSignal::create"});
    const auto conversions = prefixed("Physics::Signals::ValueOutputSignal::from_", valueKinds);
    keys.insert(keys.end(), conversions.begin(), conversions.end());
    return keys;
}

// Three names that have no from_ counterpart come first, then as_ before each value kind: 3 + 18 =
// 21. The names carry no class prefix because they are looked up in the class's own table.
std::vector<std::string> valueOutputSignalMethods()
{
    std::vector<std::string> names = {"is_real", "as_real", "as_vec3"};
    const auto reads = prefixed("as_", valueKinds);
    names.insert(names.end(), reads.begin(), reads.end());
    return names;
}

// Looks for presence only, so it also passes for a registry that holds another bundle's entries;
// callers compare the totals themselves. The method tables are static members of their classes, so
// those checks do not depend on the context passed in.
void expectRegistered(const Registry& context)
{
    const auto factories = factoryKeys();
    const auto statics = staticKeys();
    // The sizes guard the lists themselves, since a name dropped from them would merely shorten
    // the loops below. A failed ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_EQ(factories.size(), 98u);
    ASSERT_EQ(statics.size(), 41u);
    for (const auto& key : factories) {
        EXPECT_NE(context.findTypeFactory(key), nullptr) << key;
    }
    for (const auto& key : statics) {
        EXPECT_NE(context.findStaticFunction(key), nullptr) << key;
    }
    EXPECT_EQ(Charges::Material::s_methods.table.size(), 1u);
    EXPECT_EQ(Charges::Material::s_methods.table.count("is_default_material"), 1u);
    const auto methods = valueOutputSignalMethods();
    EXPECT_EQ(methods.size(), 21u);
    // Size and names together pin the table: 21 distinct names, all present in a table of 21,
    // leave no room for another.
    EXPECT_EQ(Signals::ValueOutputSignal::s_methods.table.size(), 21u);
    for (const auto& name : methods) {
        EXPECT_EQ(Signals::ValueOutputSignal::s_methods.table.count(name), 1u) << name;
    }
    EXPECT_TRUE(Charges::LinearElasticMaterial::s_methods.table.empty());
    EXPECT_TRUE(Signals::OutputSignal::s_methods.table.empty());
}

TEST(PhysicsRegistration, RegistryHoldsExactlyTheBundlesKeys)
{
    Registry context;
    registerBundle(context);
    expectRegistered(context);
    // Every listed key found and no other: the lists are the whole registration.
    EXPECT_EQ(context.getTypeFactoryCount(), 98u);
    EXPECT_EQ(context.getStaticFunctionCount(), 41u);
    // Zero can be expected because no other bundle is in this registry; beside Math the operator
    // totals are compared with Math's own.
    EXPECT_EQ(context.getBinaryOperatorCount(), 0u);
    EXPECT_EQ(context.getUnaryOperatorCount(), 0u);
}

// RealValue, Vec3Value and Value have factories but no create, and ValueOutputSignal has no
// from_real or from_vec3. The registered spelling is RPYvalue, so RPYValue must find neither a
// factory nor a create. A lookup that finds nothing gives nullptr, which is what each check
// expects.
TEST(PhysicsRegistration, NoKeyForPlainValuesOrACapitalV)
{
    Registry context;
    registerBundle(context);
    for (const char* key :
         {"Physics::Signals::RealValue::create", "Physics::Signals::Vec3Value::create",
          "Physics::Signals::Value::create", "Physics::Signals::ValueOutputSignal::from_real",
          "Physics::Signals::ValueOutputSignal::from_vec3", "Physics::Signals::RPYValue::create"}) {
        EXPECT_EQ(context.findStaticFunction(key), nullptr) << key;
    }
    EXPECT_EQ(context.findTypeFactory("Physics::Signals::RPYValue"), nullptr);
    EXPECT_EQ(context.findTypeFactory("Physics::Signals::AngleInputTrait"), nullptr);
}

TEST(PhysicsRegistration, AfterMathAndTwiceTheCountsStay)
{
    // A registry with Math alone is the baseline. The expected totals are its counts plus 98 and
    // 41, so a change in the size of Math needs no edit here.
    Registry math;
    Math::registerBundle(math);
    Registry context;
    Math::registerBundle(context);
    registerBundle(context);
    // Entries stored twice would show up as 196 factories above Math's count instead of 98.
    registerBundle(context);
    expectRegistered(context);
    EXPECT_EQ(context.getTypeFactoryCount(), math.getTypeFactoryCount() + 98u);
    EXPECT_EQ(context.getStaticFunctionCount(), math.getStaticFunctionCount() + 41u);
    EXPECT_EQ(context.getBinaryOperatorCount(), math.getBinaryOperatorCount());
    EXPECT_EQ(context.getUnaryOperatorCount(), math.getUnaryOperatorCount());
    // Equal counts would not reveal a Math entry that had been replaced, so one factory, one
    // static function and one binary operator are compared with those of the Math-only registry.
    EXPECT_EQ(context.findTypeFactory("Math::Vec3"), math.findTypeFactory("Math::Vec3"));
    EXPECT_EQ(context.findStaticFunction("Math::Quat::from_xyzw"),
              math.findStaticFunction("Math::Quat::from_xyzw"));
    EXPECT_EQ(context.findBinaryOperator("Math::operator_*::Real::Math.Vec3"),
              math.findBinaryOperator("Math::operator_*::Real::Math.Vec3"));

    // Filled after the first registry has been through registration, so this part would fail if
    // registering worked only once in a process.
    Registry second;
    registerBundle(second);
    expectRegistered(second);
}

} // namespace
} // namespace velmora::Physics
