// The registered classes against the tables of their object fields: the 95 factory keys with
// the object fields each class lists, the one static function and the two methods of System, a
// second registration, and the fields a class narrows.

#include "SystemTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>

#include <string>
#include <vector>

namespace velmora::Physics3D {
namespace {

using Core::Any;
using Names = std::vector<std::string>;

// One row of the expected table. The key names the factory to call, and the listed names must
// match in order as well as content, because the check compares whole vectors and would fail on a
// mere swap of two fields.
struct ClassCase {
    std::string key;
    Names listed;
};

// The object fields of the direction models of each joint kind, in listing order.
const Names ball = {"along_cross", "along_main", "along_normal"};
// Of the six directions, along_main and around_main are absent, the two a cylindrical joint leaves
// free. The other lists follow the same pattern: a ball joint has no around entries, and a lock
// has all six.
const Names cylindrical = {"along_cross", "along_normal", "around_cross", "around_normal"};
// Only around_main is absent, the turn about the hinge's own axis, which leaves five directions.
const Names hingeFields = {"along_cross", "along_main", "along_normal", "around_cross",
                           "around_normal"};
// A lock frees nothing, so this is the full set against which the other four lists can be read.
const Names lock = {"along_cross",  "along_main",  "along_normal",
                    "around_cross", "around_main", "around_normal"};
// Only along_main is absent, the slide along the main axis. The list has five names like the
// hinge's, but around_main takes the place of along_main.
const Names prismatic = {"along_cross", "along_normal", "around_cross", "around_main",
                         "around_normal"};

// Builds the 95 expected rows in two parts: 62 written out by hand, then 33 generated from three
// families, each with one root and two classes for each of five joints (3 * (1 + 5 * 2)). Keys are
// written without the bundle's prefix, which the last loop adds.
std::vector<ClassCase> classCases()
{
    // The lists named here are shared by several rows, so an edit to one changes the expectation
    // for each class that uses it. A class with one more field, such as Box with size, spells out
    // its own list instead.
    const Names geometry = {"local_transform", "material"};
    const Names connector = {"main_axis", "normal", "position"};
    const Names redirected = {"main_axis", "normal", "position", "redirected_parent"};
    const Names system = {"local_transform", "reference_body"};
    // Six names, shared by Ball, Lock and Mate. The last test of this file counts on the same
    // number when it expects six empty slots from a Mate, so a field added here has to be counted
    // there too.
    const Names mate = {"clearance",
                        "dissipation",
                        "enable_interaction_input",
                        "flexibility",
                        "interaction_enabled_output",
                        "toughness"};
    // Fields common to the range and spring rows that have no outputs of their own. LinearRange
    // and LinearSpring write theirs out, since their additional names fall between or after these
    // in the order.
    const Names range = {"dissipation", "enable_interaction_input", "flexibility",
                         "interaction_enabled_output"};
    const Names surface = {"adhesion",   "clearance",  "dissipation",       "friction",
                           "material_1", "material_2", "normal_flexibility"};
    // Signals measured on a connector also hold the object they are relative to, while the plain
    // signals list source alone.
    const Names connectorOutput = {"relative_to", "source"};
    std::vector<ClassCase> cases = {
        {"Bodies::Body", {"inertia", "kinematics"}},
        {"Bodies::Inertia", {"tensor"}},
        {"Bodies::Kinematics", {"local_transform"}},
        {"Bodies::RigidBody",
         {"angular_velocity_world_input", "angular_velocity_world_output", "inertia", "kinematics",
          "linear_velocity_world_input", "linear_velocity_world_output", "position_output",
          "rpy_output"}},
        {"Bodies::RigidBodyKinematics",
         {"initial_local_angular_velocity", "initial_local_linear_velocity", "local_cm_transform",
          "local_transform"}},
        {"Charges::AdaptiveMateConnector", connector},
        {"Charges::Box", {"local_transform", "material", "size"}},
        {"Charges::Capsule", geometry},
        {"Charges::ContactGeometry", geometry},
        {"Charges::ConvexMesh", geometry},
        {"Charges::Cylinder", geometry},
        {"Charges::ExternalTriMeshGeometry", {"local_transform", "material", "scale"}},
        {"Charges::MateConnector", connector},
        {"Charges::RedirectedMateConnector", redirected},
        {"Charges::Sphere", geometry},
        {"Charges::StructuralPlanarConnector", redirected},
        {"Charges::TriMesh", geometry},
        {"Charges::TriMeshGeometry", geometry},
        {"Charges::World", connector},
        {"Interactions::Ball", mate},
        {"Interactions::Cylindrical",
         {"clearance", "dissipation", "enable_interaction_input", "flexibility",
          "friction_rotational", "friction_translational", "interaction_enabled_output",
          "toughness"}},
        {"Interactions::ForceMotor",
         {"enable_interaction_input", "force_input", "force_output", "interaction_enabled_output"}},
        {"Interactions::Hinge",
         {"angle_output", "angular_velocity_output", "clearance", "dissipation",
          "enable_interaction_input", "flexibility", "friction", "interaction_enabled_output",
          "toughness"}},
        {"Interactions::LinearRange",
         {"dissipation", "enable_interaction_input", "flexibility", "force_output",
          "interaction_enabled_output", "position_output"}},
        {"Interactions::LinearSpring",
         {"dissipation", "enable_interaction_input", "flexibility", "force_output",
          "interaction_enabled_output", "target_position_input", "target_position_output"}},
        {"Interactions::LinearVelocityMotor",
         {"enable_interaction_input", "force_output", "interaction_enabled_output",
          "target_linear_velocity_input", "target_linear_velocity_output",
          "zero_speed_spring_dissipation", "zero_speed_spring_flexibility"}},
        {"Interactions::Lock", mate},
        {"Interactions::Mate", mate},
        {"Interactions::Prismatic",
         {"clearance", "dissipation", "enable_interaction_input", "flexibility", "friction",
          "interaction_enabled_output", "position_output", "toughness", "velocity_output"}},
        {"Interactions::RangeInteraction1DOF", range},
        {"Interactions::RotationalRange", range},
        {"Interactions::RotationalVelocityMotor",
         {"enable_interaction_input", "interaction_enabled_output", "target_angular_velocity_input",
          "target_angular_velocity_output", "torque_output", "zero_speed_spring_dissipation",
          "zero_speed_spring_flexibility"}},
        {"Interactions::SpringInteraction1DOF", range},
        {"Interactions::SurfaceContact::PatchElasticityDryFrictionModel", surface},
        {"Interactions::SurfaceContact::PointwiseElasticityDryFrictionModel", surface},
        {"Interactions::TorqueMotor",
         {"enable_interaction_input", "interaction_enabled_output", "torque_input",
          "torque_output"}},
        {"Interactions::TorsionSpring",
         {"dissipation", "enable_interaction_input", "flexibility", "interaction_enabled_output",
          "target_angle_input", "target_angle_output", "torque_output"}},
        {"Interactions::VelocityMotor",
         {"enable_interaction_input", "interaction_enabled_output", "zero_speed_spring_dissipation",
          "zero_speed_spring_flexibility"}},
        {"Interactions::Clearance::DefaultMateClearance", {}},
        {"Interactions::Clearance::ConstantBallClearance", ball},
        {"Interactions::Clearance::ConstantCylindricalClearance",
         {"along_cross", "along_normal", "around_all_axes"}},
        {"Interactions::Clearance::ConstantHingeClearance",
         {"along_cross", "along_main", "along_normal", "around_all_axes"}},
        {"Interactions::Clearance::ConstantLockClearance",
         {"along_cross", "along_main", "along_normal", "around_all_axes"}},
        {"Interactions::Clearance::ConstantPrismaticClearance",
         {"along_cross", "along_normal", "around_all_axes"}},
        {"Signals::AngularVelocity3DInput", {"source"}},
        {"Signals::AngularVelocity3DOutput", {"source"}},
        {"Signals::LinearVelocity3DInput", {"source"}},
        {"Signals::LinearVelocity3DOutput", {"source"}},
        {"Signals::Position3DOutput", {"source"}},
        {"Signals::RPYOutput", {"source"}},
        {"Signals::Torque3DInput", {"source"}},
        {"Signals::Torque3DOutput", {"source"}},
        {"Signals::MateConnector::Acceleration3DOutput", connectorOutput},
        {"Signals::MateConnector::AngularAcceleration3DOutput", connectorOutput},
        {"Signals::MateConnector::AngularVelocity3DOutput", connectorOutput},
        {"Signals::MateConnector::LinearVelocity3DOutput", connectorOutput},
        {"Signals::MateConnector::Output", connectorOutput},
        {"Signals::MateConnector::PositionOutput", connectorOutput},
        {"Signals::MateConnector::RPYOutput", connectorOutput},
        {"StructuralComponent", system},
        {"StructuralPlane", system},
        {"System", system},
    };
    // The three direction-model families: a root, a default type and a concrete type per joint.
    struct Family {
        // Serves as a namespace segment of the key, so it must match the registered spelling
        // exactly.
        std::string name;
        // The family's common root, which takes no joint name and lists no object fields.
        std::string root;
        // The two patterns each hold one "{}" where the joint's name goes. Both resulting classes
        // are expected to list the same directions.
        std::string defaultPattern;
        std::string concretePattern;
    };
    const Family families[] = {
        {"Flexibility", "DefaultMateFlexibility", "Default{}Flexibility",
         "LinearElastic{}Flexibility"},
        {"Dissipation", "DefaultMateDissipation", "Default{}Dissipation", "{}MechanicalDamping"},
        {"Toughness", "DefaultMateToughness", "Default{}Toughness", "{}ThresholdFracture"},
    };
    // Points at the direction lists above instead of copying them, which works because those lists
    // live as long as the program.
    const std::pair<const char*, const Names*> joints[] = {{"Ball", &ball},
                                                           {"Cylindrical", &cylindrical},
                                                           {"Hinge", &hingeFields},
                                                           {"Lock", &lock},
                                                           {"Prismatic", &prismatic}};
    // Fills a pattern: "LinearElastic{}Flexibility" with "Hinge" has its two braces at position 13
    // replaced, giving "LinearElasticHingeFlexibility". A pattern without "{}" would make find
    // return npos and replace throw std::out_of_range. The result is returned by value, so it
    // doesn't refer to the local copy.
    const auto named = [](const std::string& pattern, const char* joint) {
        auto name = pattern;
        return name.replace(name.find("{}"), 2, joint);
    };
    // Each pass adds 11 rows: the root with an empty list, then a default and a concrete class for
    // each of the five joints.
    for (const auto& family : families) {
        const auto prefix = "Interactions::" + family.name + "::";
        cases.push_back({prefix + family.root, {}});
        for (const auto& [joint, directions] : joints) {
            cases.push_back({prefix + named(family.defaultPattern, joint), *directions});
            cases.push_back({prefix + named(family.concretePattern, joint), *directions});
        }
    }
    // Runs after the generated rows are in, so that hand-written and generated keys alike get the
    // prefix exactly once. The loop takes references, as a copy would leave the table unchanged.
    // One result is "Physics3D::Interactions::Toughness::BallThresholdFracture".
    for (auto& c : cases) {
        c.key = "Physics3D::" + c.key;
    }
    return cases;
}

// The names of the object fields of a new object: its entries that hold no value yet, in entry
// order (reals, booleans, strings and lists read as values).
Names emptyObjectEntries(const Core::Object& object)
{
    // Values are judged only by whether they are undefined. This tells an object field from a
    // number or list only while the object is new: once a field is set, its name drops out of the
    // result.
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    Names names;
    for (const auto& [name, value] : entries) {
        if (value.isUndefined()) {
            names.push_back(name);
        }
    }
    return names;
}

// Checks the registry from both sides: the number of factories must be 95 and each key of the
// table must have one. Together with distinct keys this leaves no room for a registered class that
// the table lacks.
TEST(FieldListing, NinetyFiveClassesEachListingItsObjectFields)
{
    Core::Registry registry;
    Math::registerBundle(registry);
    Physics::registerBundle(registry);
    // The counts are taken after Math and Physics have registered and before Physics3D does, so
    // the differences below measure this bundle alone, whatever the other two add.
    const auto factoriesBefore = registry.getTypeFactoryCount();
    const auto staticsBefore = registry.getStaticFunctionCount();
    Physics3D::registerBundle(registry);
    // Gives null for a key without a factory instead of calling an empty function. The loop's
    // assertion then stops with the key in its message before anything is dereferenced.
    const auto make = [&registry](const std::string& key) {
        const auto factory = registry.findTypeFactory(key);
        return factory ? factory() : nullptr;
    };

    const auto cases = classCases();
    // Fatal, because a table of another size would make the comparison with the registry's count
    // meaningless.
    ASSERT_EQ(cases.size(), 95u);
    EXPECT_EQ(registry.getTypeFactoryCount() - factoriesBefore, 95u);
    EXPECT_EQ(registry.getStaticFunctionCount() - staticsBefore, 1u);
    EXPECT_TRUE(registry.findStaticFunction("Physics3D::Bodies::Inertia::symmetric_tensor"));

    for (const auto& c : cases) {
        const auto object = make(c.key);
        ASSERT_TRUE(object) << c.key;
        // The first object is still held here, so a different pointer shows that the factory makes
        // a new object on each call and does not hand out a shared one.
        EXPECT_NE(make(c.key), object) << c.key;
        // The type names run from the root class to the object's own, so the last one must be the
        // key with the outer namespace in front. This catches a key registered with another
        // class's factory.
        EXPECT_EQ(object->getTypeNames().back(), "velmora::" + c.key);
        std::vector<std::shared_ptr<Core::Object>> listed;
        object->extractObjectFieldsTo(listed);
        // Empty fields are reported too, as null pointers, so the size is the number of fields and
        // not of objects held. For a new RigidBody that is eight nulls.
        EXPECT_EQ(listed.size(), c.listed.size()) << c.key;
        // A factory leaves each object field empty. For a class without such fields, all_of is
        // true on the empty range, and the size check above carries the test.
        EXPECT_TRUE(std::all_of(listed.begin(), listed.end(), [](const auto& field) {
            return field == nullptr;
        })) << c.key;
        // The same fields seen by name. The size check and this one use two separate listings of
        // the object, which have to agree for a field's position in one to be valid in the other.
        EXPECT_EQ(emptyObjectEntries(*object), c.listed) << c.key;
    }

    // Registering again must leave both differences at 95 and 1, so a repeated call neither adds
    // entries nor counts the same key twice.
    Physics3D::registerBundle(registry);
    EXPECT_EQ(registry.getTypeFactoryCount() - factoriesBefore, 95u);
    EXPECT_EQ(registry.getStaticFunctionCount() - staticsBefore, 1u);
    // Only the names are gathered, and they are compared without regard to order, so the table's
    // iteration order doesn't matter.
    Names methods;
    for (const auto& [name, method] : System::s_methods.table) {
        methods.push_back(name);
    }
    EXPECT_THAT(methods, ::testing::UnorderedElementsAre("reduce_body_to_world_system_transform",
                                                         "reduce_to_world_system_transform"));
    // Both classes derive from System, yet their own tables stay empty: a table holds what its
    // class adds, and the two methods of System are not repeated in it.
    EXPECT_TRUE(StructuralComponent::s_methods.table.empty());
    EXPECT_TRUE(StructuralPlane::s_methods.table.empty());

    // Whole chains are compared for three classes, base first. They show that bases from the
    // Physics bundle are included, and that a concrete joint model passes through its joint's
    // default type and then the family root.
    EXPECT_EQ(make("Physics3D::Bodies::RigidBody")->getTypeNames(),
              (Names{"velmora::Core::Object", "velmora::Physics::Bodies::Body",
                     "velmora::Physics3D::Bodies::Body", "velmora::Physics3D::Bodies::RigidBody"}));
    EXPECT_EQ(make("Physics3D::Interactions::Dissipation::HingeMechanicalDamping")->getTypeNames(),
              (Names{"velmora::Core::Object",
                     "velmora::Physics3D::Interactions::Dissipation::"
                     "DefaultMateDissipation",
                     "velmora::Physics3D::Interactions::Dissipation::"
                     "DefaultHingeDissipation",
                     "velmora::Physics3D::Interactions::Dissipation::"
                     "HingeMechanicalDamping"}));
    EXPECT_EQ(
        make("Physics3D::StructuralPlane")->getTypeNames(),
        (Names{"velmora::Core::Object", "velmora::Physics::System", "velmora::Physics3D::System",
               "velmora::Physics3D::StructuralComponent", "velmora::Physics3D::StructuralPlane"}));
}

// Assigns one value to one field of a new object in each case, then checks the outcome both by
// name and by position in the object's field list. A value of an unfitting type must leave the
// field empty without an exception, since one would fail the test.
TEST(FieldListing, NarrowedFieldsKeepOnlyTheirType)
{
    Testing::BundleContext bundles;
    struct Case {
        const char* object;
        // Must name an object field that is empty on a new object, or the lookup of its position
        // ends the test.
        const char* field;
        const char* value;
        // True if the field must hold the value afterwards, false if it must read as undefined.
        bool kept;
    };
    // Many rows come in pairs that mark the edge of a field's type. A Body keeps a Physics3D
    // Kinematics, while a RigidBody drops the same value and keeps only a RigidBodyKinematics. Not
    // every field is narrowed per joint: a Hinge drops a ball dissipation but keeps a ball
    // clearance.
    const Case cases[] = {
        {"Physics3D::Bodies::Body", "kinematics", "Physics::Bodies::Kinematics", false},
        {"Physics3D::Bodies::Body", "kinematics", "Physics3D::Bodies::Kinematics", true},
        {"Physics3D::Bodies::RigidBody", "kinematics", "Physics3D::Bodies::Kinematics", false},
        {"Physics3D::Bodies::RigidBody", "kinematics", "Physics3D::Bodies::RigidBodyKinematics",
         true},
        {"Physics3D::Bodies::RigidBody", "inertia", "Physics::Bodies::Inertia", false},
        {"Physics3D::Bodies::RigidBody", "inertia", "Physics3D::Bodies::Inertia", true},
        {"Physics3D::Charges::RedirectedMateConnector", "redirected_parent",
         "Physics3D::Charges::MateConnector", false},
        {"Physics3D::Charges::StructuralPlanarConnector", "redirected_parent",
         "Physics3D::Bodies::RigidBody", true},
        {"Physics3D::StructuralPlane", "reference_body", "Physics3D::Bodies::Body", true},
        {"Physics3D::Interactions::Hinge", "dissipation",
         "Physics3D::Interactions::Dissipation::DefaultBallDissipation", false},
        {"Physics3D::Interactions::Hinge", "dissipation",
         "Physics3D::Interactions::Dissipation::HingeMechanicalDamping", true},
        {"Physics3D::Interactions::Hinge", "clearance",
         "Physics3D::Interactions::Clearance::ConstantBallClearance", true},
        {"Physics3D::Interactions::Lock", "toughness",
         "Physics3D::Interactions::Toughness::DefaultHingeToughness", false},
        {"Physics3D::Interactions::SurfaceContact::"
         "PatchElasticityDryFrictionModel",
         "friction", "Physics::Interactions::Dissipation::ConstantViscousSurfaceFriction", false},
        {"Physics::Interactions::SurfaceContact::Model", "friction",
         "Physics::Interactions::Dissipation::ConstantViscousSurfaceFriction", true},
        {"Physics3D::Interactions::SurfaceContact::"
         "PointwiseElasticityDryFrictionModel",
         "normal_flexibility", "Physics::Interactions::SurfaceContact::PatchElasticity", false},
        {"Physics3D::Interactions::SurfaceContact::"
         "PointwiseElasticityDryFrictionModel",
         "normal_flexibility", "Physics::Interactions::Flexibility::LinearElastic", false},
        {"Physics3D::Interactions::SurfaceContact::"
         "PointwiseElasticityDryFrictionModel",
         "normal_flexibility", "Physics::Interactions::SurfaceContact::PointwiseElasticity", true},
        {"Physics3D::Interactions::Flexibility::DefaultHingeFlexibility", "along_main",
         "Physics::Interactions::Flexibility::Rigid", true},
        {"Physics3D::Interactions::Flexibility::LinearElasticHingeFlexibility", "along_main",
         "Physics::Interactions::Flexibility::Rigid", false},
        {"Physics3D::Interactions::Flexibility::LinearElasticHingeFlexibility", "along_normal",
         "Physics::Interactions::SurfaceContact::PatchElasticity", true},
        {"Physics3D::Interactions::Clearance::ConstantHingeClearance", "around_all_axes",
         "Physics::Interactions::Clearance::ConstantDistanceClearance", false},
        {"Physics3D::Interactions::Clearance::ConstantHingeClearance", "along_main",
         "Physics::Interactions::Clearance::ConstantAngleClearance", false},
        {"Physics3D::Interactions::Clearance::ConstantHingeClearance", "around_all_axes",
         "Physics::Interactions::Clearance::ConstantAngleClearance", true},
        {"Physics3D::Signals::LinearVelocity3DInput", "source", "Physics3D::Bodies::RigidBody",
         true},
        {"Physics3D::Signals::Position3DOutput", "source", "Physics3D::Charges::MateConnector",
         false},
        {"Physics3D::Signals::Torque3DInput", "source", "Physics3D::Bodies::RigidBody", false},
        {"Physics3D::Signals::Torque3DOutput", "source", "Physics3D::Charges::MateConnector",
         false},
        {"Physics3D::Signals::AngularVelocity3DOutput", "source", "Physics3D::Bodies::RigidBody",
         true},
        {"Physics3D::Signals::AngularVelocity3DOutput", "source",
         "Physics3D::Charges::MateConnector", true},
        {"Physics3D::Signals::MateConnector::AngularVelocity3DOutput", "source",
         "Physics3D::Bodies::RigidBody", false},
        {"Physics3D::Signals::MateConnector::AngularVelocity3DOutput", "source",
         "Physics3D::Charges::World", true},
        {"Physics3D::Signals::MateConnector::LinearVelocity3DOutput", "relative_to",
         "Physics3D::Charges::MateConnector", true},
        {"Physics3D::Signals::MateConnector::PositionOutput", "relative_to",
         "Physics3D::Bodies::RigidBody", false},
    };
    for (const auto& c : cases) {
        // Names the case in each message, since the rows share the same assertions and a failure
        // would otherwise not tell which one it was.
        const auto what = std::string(c.object) + "." + c.field + " = " + c.value;
        // New objects for each row, so a value kept by one case can't fill a field that a later
        // case expects to find empty.
        const auto object = bundles.create(c.object);
        const auto value = bundles.create(c.value);
        ASSERT_TRUE(object && value) << what;
        // Has to be read before the assignment: a field that keeps its value is no longer
        // undefined and would vanish from this list, shifting the names after it.
        const auto listedAt = emptyObjectEntries(*object);
        // Turns the field's name into its slot in the list of pointers, which relies on both
        // listings having the same order. For kinematics on a Body the names are inertia and
        // kinematics, so the index is 1.
        const auto index = std::find(listedAt.begin(), listedAt.end(), c.field) - listedAt.begin();
        // A name that isn't found gives the end position, which equals the size, so this check
        // also guards the indexing below.
        ASSERT_LT(static_cast<std::size_t>(index), listedAt.size()) << what;

        object->setDynamic(c.field, Any(value));
        const auto read = object->getDynamic(c.field);
        std::vector<std::shared_ptr<Core::Object>> listed;
        object->extractObjectFieldsTo(listed);
        // Setting a field must not change the number of slots. It is fatal because the index was
        // worked out from the earlier list.
        ASSERT_EQ(listed.size(), listedAt.size()) << what;
        if (c.kept) {
            EXPECT_EQ(read.getKind(), Any::Kind::Object) << what;
            // Compares pointers, so the field must give back the very object that was assigned,
            // not an equal copy.
            EXPECT_EQ(read.asObject(), value) << what;
            EXPECT_EQ(listed[index], value) << what;
        } else {
            // A dropped value shows up in two ways: the name reads as undefined and the slot is
            // still null, so the object is not held under either view.
            EXPECT_TRUE(read.isUndefined()) << what;
            EXPECT_EQ(listed[index], nullptr) << what;
        }
    }
}

// A list of objects is treated differently from a single field: an unfitting element is emptied in
// place, and nothing in the list appears among the object fields.
TEST(FieldListing, AMateKeepsOneEntryPerChargeAndListsNone)
{
    Testing::BundleContext bundles;
    const auto mate = bundles.create("Physics3D::Interactions::Mate");
    const auto first = bundles.create("Physics3D::Charges::MateConnector");
    const auto second = bundles.create("Physics3D::Charges::MateConnector");
    // The rigid body stands between two connectors on purpose. If it were removed instead of
    // emptied, the second connector would move to index 1 and the size would be 2.
    mate->setDynamic("charges", Any(std::vector<Any>{
                                    Any(first), Any(bundles.create("Physics3D::Bodies::RigidBody")),
                                    Any(second)}));
    const auto value = mate->getDynamic("charges");
    const auto& charges = value.asArray();
    // Fatal, as the three lines below index up to 2.
    ASSERT_EQ(charges.size(), 3u);
    EXPECT_EQ(charges[0].asObject(), first);
    EXPECT_TRUE(charges[1].isUndefined());
    EXPECT_EQ(charges[2].asObject(), second);
    std::vector<std::shared_ptr<Core::Object>> listed;
    mate->extractObjectFieldsTo(listed);
    // Six null pointers, one for each single-object field of a Mate. The two connectors now held
    // in charges add no slots and fill none.
    EXPECT_EQ(listed, std::vector<std::shared_ptr<Core::Object>>(6));
}

} // namespace
} // namespace velmora::Physics3D
