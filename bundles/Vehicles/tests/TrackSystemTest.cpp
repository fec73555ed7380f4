// Track systems, road wheels and the rigid road-wheel body: listings, assignments by name,
// narrowing of the rigid wheels' body, initialisation and the registration of the bundle.

#include "velmora/BundleRegistry.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/RuntimeContext.h"
#include "velmora/Vehicles/Vehicles.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace velmora::Vehicles::Tracks {
namespace {

using Core::Any;
using Testing::object;
using Testing::plain;

using VehiclesRegistry =
    Testing::BundleRegistry<&registerBundle, &Math::registerBundle, &Physics::registerBundle,
                            &Physics3D::registerBundle>;

// The inheritance list of a plain road wheel, root first. A wheel is itself a Physics3D system,
// which is why it also has fields such as local_transform and reference_body and can be
// initialised on its own.
const std::vector<std::string> wheelNames = {"velmora::Core::Object", "velmora::Physics::System",
                                             "velmora::Physics3D::System",
                                             "velmora::Vehicles::Tracks::RoadWheel"};

// Extends the list above for classes derived from RoadWheel. The arguments run from base to
// derived and must not repeat RoadWheel: wheel({"IntertialRoadWheel", "CylindricalRoadWheel"})
// gives the four shared names followed by two more, six in all. The shared list is copied, so one
// case cannot alter another.
std::vector<std::string> wheel(const std::vector<std::string>& further)
{
    auto names = wheelNames;
    for (const auto& name : further) {
        names.push_back("velmora::Vehicles::Tracks::" + name);
    }
    return names;
}

// Compares field names, object fields and inheritance of the system, the wheels and the rigid
// wheel body with the expected tables, then looks at what a newly made system holds. The pairs and
// lists before the cases are parts that several wheel classes share.
TEST_F(VehiclesRegistry, ListingsFollowTheTables)
{
    const std::pair<std::string, std::string> transform = {"local_transform",
                                                           "Math::AffineTransform"};
    const std::pair<std::string, std::string> reference = {"reference_body",
                                                           "Physics3D::Bodies::RigidBody"};
    const std::pair<std::string, std::string> connector = {
        "center_connector", "Physics3D::Charges::RedirectedMateConnector"};
    const std::pair<std::string, std::string> axis = {"local_center_axis", "Math::Vec3"};
    // Shared by seven classes: the cylindrical road wheel, its idler, roller and sprocket, and the
    // three rigid forms. Narrowing the body changes the type of that field but adds no name, so
    // the rigid wheels need no list of their own.
    const std::vector<std::string> cylindrical = {"body",
                                                  "center_connector",
                                                  "kinematically_controlled",
                                                  "local_center_axis",
                                                  "local_transform",
                                                  "radius",
                                                  "reference_body",
                                                  "width"};
    // The two types the body field is paired with. Wheels that are not rigid take the general one,
    // and the three rigid wheels take the wheel body class.
    const std::pair<std::string, std::string> anyBody = {"body", "Physics3D::Bodies::RigidBody"};
    const std::pair<std::string, std::string> rigidBody = {
        "body", "Vehicles::Tracks::RigidCylindricalRoadWheelBody"};
    // In the order of the field names: center_connector, local_center_axis, local_transform,
    // reference_body. The flag kinematically_controlled is no object and so has no pair here.
    const std::vector<std::pair<std::string, std::string>> wheelObjects = {connector, axis,
                                                                           transform, reference};
    // Gives the object fields of a wheel with a body. The pair goes to the front because "body"
    // sorts before "center_connector"; appended at the end, it would break the name order that the
    // other entries keep. It works on a copy, so wheelObjects still fits the plain RoadWheel,
    // which has no body.
    const auto withBody = [&](const std::pair<std::string, std::string>& body) {
        auto objects = wheelObjects;
        objects.insert(objects.begin(), body);
        return objects;
    };
    // The system's road_wheels is among its field names but not among its object fields, because
    // it holds an array; the same goes for the plain values initial_distance_tension and
    // kinematically_controlled. The system also descends through StructuralComponent and
    // StructuralPlane, which the wheels do not, so the helper for wheels cannot build its
    // inheritance list.
    const std::vector<Testing::ListingCase> cases = {
        {"Vehicles::Tracks::System",
         {"belt", "initial_distance_tension", "kinematically_controlled", "local_transform",
          "reference_body", "road_wheels"},
         {{"belt", "Vehicles::Tracks::FixedLinkCountBelt"}, transform, reference},
         {"velmora::Core::Object", "velmora::Physics::System", "velmora::Physics3D::System",
          "velmora::Physics3D::StructuralComponent", "velmora::Physics3D::StructuralPlane",
          "velmora::Vehicles::Tracks::System"}},
        {"Vehicles::Tracks::RoadWheel",
         {"center_connector", "kinematically_controlled", "local_center_axis", "local_transform",
          "reference_body"},
         wheelObjects,
         wheelNames},
        {"Vehicles::Tracks::IntertialRoadWheel",
         {"body", "center_connector", "kinematically_controlled", "local_center_axis",
          "local_transform", "reference_body"},
         withBody(anyBody),
         wheel({"IntertialRoadWheel"})},
        {"Vehicles::Tracks::CylindricalRoadWheel", cylindrical, withBody(anyBody),
         wheel({"IntertialRoadWheel", "CylindricalRoadWheel"})},
        {"Vehicles::Tracks::CylindricalIdler", cylindrical, withBody(anyBody),
         wheel({"IntertialRoadWheel", "CylindricalRoadWheel", "CylindricalIdler"})},
        {"Vehicles::Tracks::CylindricalRoller", cylindrical, withBody(anyBody),
         wheel({"IntertialRoadWheel", "CylindricalRoadWheel", "CylindricalRoller"})},
        {"Vehicles::Tracks::CylindricalSprocket", cylindrical, withBody(anyBody),
         wheel({"IntertialRoadWheel", "CylindricalRoadWheel", "CylindricalSprocket"})},
        {"Vehicles::Tracks::RigidCylindricalIdler", cylindrical, withBody(rigidBody),
         wheel({"IntertialRoadWheel", "CylindricalRoadWheel", "CylindricalIdler",
                "RigidCylindricalIdler"})},
        {"Vehicles::Tracks::RigidCylindricalRoller", cylindrical, withBody(rigidBody),
         wheel({"IntertialRoadWheel", "CylindricalRoadWheel", "CylindricalRoller",
                "RigidCylindricalRoller"})},
        {"Vehicles::Tracks::RigidCylindricalSprocket", cylindrical, withBody(rigidBody),
         wheel({"IntertialRoadWheel", "CylindricalRoadWheel", "CylindricalSprocket",
                "RigidCylindricalSprocket"})},
        {"Vehicles::Tracks::RigidCylindricalRoadWheelBody",
         {"angular_velocity_world_input", "angular_velocity_world_output", "geometry", "inertia",
          "is_dynamic", "kinematics", "linear_velocity_world_input", "linear_velocity_world_output",
          "position_output", "rpy_output"},
         {{"angular_velocity_world_input", "Physics3D::Signals::AngularVelocity3DInput"},
          {"angular_velocity_world_output", "Physics3D::Signals::AngularVelocity3DOutput"},
          {"geometry", "Physics3D::Charges::Cylinder"},
          {"inertia", "Physics3D::Bodies::Inertia"},
          {"kinematics", "Physics3D::Bodies::RigidBodyKinematics"},
          {"linear_velocity_world_input", "Physics3D::Signals::LinearVelocity3DInput"},
          {"linear_velocity_world_output", "Physics3D::Signals::LinearVelocity3DOutput"},
          {"position_output", "Physics3D::Signals::Position3DOutput"},
          {"rpy_output", "Physics3D::Signals::RPYOutput"}},
         {"velmora::Core::Object", "velmora::Physics::Bodies::Body",
          "velmora::Physics3D::Bodies::Body", "velmora::Physics3D::Bodies::RigidBody",
          "velmora::Vehicles::Tracks::RigidCylindricalRoadWheelBody"}},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkListing);
    const auto system = Testing::make(m_registry, "Vehicles::Tracks::System");
    // A new system gives an empty array for its wheels, not an undefined value, so a caller can
    // loop over them without a check. The belt, a single object, is undefined until it is set.
    EXPECT_EQ(system->getDynamic("road_wheels"), Any(std::vector<Any>{}));
    EXPECT_TRUE(system->getDynamic("belt").isUndefined());
}

// Beside single fields, this covers the array of road wheels, where a set can succeed, leave gaps
// or stop part of the way through.
TEST_F(VehiclesRegistry, AssignmentsByNameStoreConvertOrRaise)
{
    const char* system = "Vehicles::Tracks::System";
    const char* body = "Vehicles::Tracks::RigidCylindricalRoadWheelBody";
    const char* idler = "Vehicles::Tracks::CylindricalIdler";
    // For an array the marks have one character per element. With a wheel, a Physics3D::System and
    // an idler, "=-=" means that the middle entry is kept as an empty one, so the idler remains
    // third and does not move up. A plain value among the elements is different: for idler, 5.0,
    // idler the mark is a single "=", as the error on the second element leaves just the first
    // wheel. Where a case gives earlier content, here an idler, that content is gone afterwards
    // even when the set raises.
    const std::vector<Testing::AssignmentCase> cases = {
        {"road wheels are replaced, not added to",
         system,
         "road_wheels",
         {object("Vehicles::Tracks::RoadWheel"),
          object("Vehicles::Tracks::RigidCylindricalRoller")},
         Testing::Form::Array,
         "==",
         nullptr,
         {object(idler)}},
        {"a system that is no road wheel is an empty entry",
         system,
         "road_wheels",
         {object("Vehicles::Tracks::RoadWheel"), object("Physics3D::System"), object(idler)},
         Testing::Form::Array,
         "=-="},
        {"a Real is no Array and empties the wheels",
         system,
         "road_wheels",
         {plain(Any(1.0))},
         Testing::Form::NoArray,
         "",
         "Any does not represent an Array",
         {object(idler)}},
        {"a Real element stops the wheels after the first",
         system,
         "road_wheels",
         {object(idler), plain(Any(5.0)), object(idler)},
         Testing::Form::Array,
         "=",
         "Any does not represent an Object",
         {object(idler)}},
        {"a belt", system, "belt", {object("Vehicles::Tracks::Belt")}, Testing::Form::Single, "="},
        {"a body is no belt",
         system,
         "belt",
         {object("Physics3D::Bodies::RigidBody")},
         Testing::Form::Single,
         "-"},
        {"an Int tension is a Real",
         system,
         "initial_distance_tension",
         {plain(Any(std::int64_t(5)))},
         Testing::Form::Single,
         "=",
         nullptr,
         {},
         Any(5.0)},
        {"the system's own fields stay the system's",
         system,
         "local_transform",
         {object("Math::AffineTransform")},
         Testing::Form::Single,
         "="},
        {"a plain rigid body is no rigid wheel body",
         "Vehicles::Tracks::RigidCylindricalIdler",
         "body",
         {object("Physics3D::Bodies::RigidBody")},
         Testing::Form::Single,
         "-"},
        {"a rigid wheel body is",
         "Vehicles::Tracks::RigidCylindricalIdler",
         "body",
         {object(body)},
         Testing::Form::Single,
         "="},
        {"on a sprocket too",
         "Vehicles::Tracks::RigidCylindricalSprocket",
         "body",
         {object("Physics3D::Bodies::RigidBody")},
         Testing::Form::Single,
         "-"},
        {"a plain idler takes any body",
         idler,
         "body",
         {object("Physics3D::Bodies::RigidBody")},
         Testing::Form::Single,
         "="},
        {"a rigid wheel body included", idler, "body", {object(body)}, Testing::Form::Single, "="},
        {"a road wheel takes a Real radius",
         idler,
         "radius",
         {plain(Any(0.4))},
         Testing::Form::Single,
         "="},
        {"a box is no wheel geometry",
         body,
         "geometry",
         {object("Physics3D::Charges::Box")},
         Testing::Form::Single,
         "-"},
        {"a cylinder is",
         body,
         "geometry",
         {object("Physics3D::Charges::Cylinder")},
         Testing::Form::Single,
         "="},
        {"the rigid body keeps its inertia",
         body,
         "inertia",
         {object("Physics3D::Bodies::Inertia")},
         Testing::Form::Single,
         "="},
        {"a quaternion is no axis",
         "Vehicles::Tracks::RoadWheel",
         "local_center_axis",
         {object("Math::Quat")},
         Testing::Form::Single,
         "-"},
        {"a plain connector is no redirected one",
         "Vehicles::Tracks::RoadWheel",
         "center_connector",
         {object("Physics3D::Charges::MateConnector")},
         Testing::Form::Single,
         "-"},
        {"a redirected connector",
         "Vehicles::Tracks::RoadWheel",
         "center_connector",
         {object("Physics3D::Charges::RedirectedMateConnector")},
         Testing::Form::Single,
         "="},
    };
    // Cases are made by class key, so the registry must also know the types of the other bundles,
    // including those that are expected to be refused, such as Physics3D::Charges::Box and
    // Math::Quat.
    Testing::checkEach(m_registry, cases, &Testing::checkAssignment);
}

// Follows the body of a rigid wheel along two routes: through the wheel's own set, which checks
// the narrowed type, and through the set of IntertialRoadWheel, which takes a general rigid body.
TEST_F(VehiclesRegistry, RigidWheelsSeeTheirBodyThroughTheNarrowedType)
{
    const auto plainBody = Testing::make(m_registry, "Physics3D::Bodies::RigidBody");
    const auto wheelBody = std::make_shared<RigidCylindricalRoadWheelBody>();

    RigidCylindricalIdler idler;
    // The wheel's own set refuses a general rigid body without raising.
    idler.setDynamic("body", Any(plainBody));
    // The base accessor is the telling one: it would return a general body if one had been stored,
    // so null means that the field is empty and not merely hidden.
    EXPECT_EQ(idler.IntertialRoadWheel::body(), nullptr);
    EXPECT_EQ(idler.body(), nullptr);
    idler.setDynamic("body", Any(wheelBody));
    // Callers of a rigid wheel get the wheel body class without a cast; this fixes that at compile
    // time.
    static_assert(
        std::is_same_v<decltype(idler.body()), std::shared_ptr<RigidCylindricalRoadWheelBody>>);
    EXPECT_EQ(idler.body(), wheelBody);
    // Both accessors read one stored object. The narrowed type is a view of the base's field, not
    // a second field that could drift from it.
    EXPECT_EQ(idler.IntertialRoadWheel::body(), wheelBody);

    // A body the wheel's own set would refuse, stored through the base's: listed and read as
    // the narrowed type sees it.
    RigidCylindricalRoller roller;
    roller.IntertialRoadWheel::setDynamic("body", Any(plainBody));
    // The general body is really there. From here on the wheel's own reads differ from the base's:
    // null from the typed accessor and undefined by name.
    EXPECT_EQ(roller.IntertialRoadWheel::body(), plainBody);
    EXPECT_EQ(roller.body(), nullptr);
    EXPECT_TRUE(roller.getDynamic("body").isUndefined());
    // The body is the first object field by name, so front() is its entry. It stays in the list as
    // null.
    EXPECT_EQ(Testing::objectFields(roller).front(), nullptr);
}

// Initialising a system does not reach the wheels in its array, so whoever owns them has to
// initialise each one. The test sets up a complete wheel, initialises the system, and then the
// wheel, with the same context.
TEST_F(VehiclesRegistry, TheSystemDoesNotInitialiseTheWheelsOfItsArray)
{
    const auto listed = std::make_shared<RigidCylindricalSprocket>();
    // Set before any initialisation, because the wheel's own initialisation takes its reference
    // body from this field, as the last check shows.
    listed->setDynamic("body", Any(std::make_shared<RigidCylindricalRoadWheelBody>()));
    System system;
    // An array is passed by name as a vector of Any, with each wheel wrapped in an Any of its own.
    system.setDynamic("road_wheels", Any(std::vector<Any>{Any(listed)}));
    system.setDynamic("belt", Any(std::make_shared<FixedLinkCountBelt>()));
    Core::RuntimeContext context(nullptr);
    system.triggerOnInit(context);
    EXPECT_TRUE(system.isInitialized());
    // Checked between the two calls, since after the next one the flag would be true either way
    // and would no longer show that the system had left the wheel alone.
    EXPECT_FALSE(listed->isInitialized());
    listed->triggerOnInit(context);
    EXPECT_TRUE(listed->isInitialized());
    // A wheel is a system: its own initialisation takes its rigid body as the reference body.
    EXPECT_EQ(listed->getDynamic("reference_body").asObject(),
              listed->getDynamic("body").asObject());
}

// Sets the fields of a system and a wheel by name and reads them through the typed accessors,
// including local_transform, which the system inherits.
TEST_F(VehiclesRegistry, TypedAccessorsGiveTheStoredValues)
{
    const auto belt = std::make_shared<FixedLinkCountBelt>();
    const auto transform = std::make_shared<Math::AffineTransform>();
    const auto wheel = std::make_shared<CylindricalIdler>();
    const auto axis = std::make_shared<Math::Vec3>();
    const auto body = std::make_shared<Physics3D::Bodies::RigidBody>();
    System system;
    system.setDynamic("belt", Any(belt));
    // The same wheel is put in twice on purpose. The array keeps duplicates and order, so the
    // accessor must return two entries for one object.
    system.setDynamic("road_wheels", Any(std::vector<Any>{Any(wheel), Any(wheel)}));
    system.setDynamic("initial_distance_tension", Any(0.5));
    system.setDynamic("local_transform", Any(transform));
    wheel->setDynamic("local_center_axis", Any(axis));
    wheel->setDynamic("body", Any(body));
    wheel->setDynamic("radius", Any(0.3));
    wheel->setDynamic("width", Any(0.2));
    // The system promises just the base Belt, although the object stored here is a
    // FixedLinkCountBelt. A caller that wants the link count has to cast.
    static_assert(std::is_same_v<decltype(system.belt()), std::shared_ptr<Belt>>);
    static_assert(
        std::is_same_v<decltype(system.road_wheels()), std::vector<std::shared_ptr<RoadWheel>>>);
    // The accessor of a wheel that is not rigid returns the general Physics3D body, a base of the
    // RigidBody stored here. Only the rigid wheels narrow it further.
    static_assert(
        std::is_same_v<decltype(wheel->body()), std::shared_ptr<Physics3D::Bodies::Body>>);
    EXPECT_EQ(system.belt(), belt);
    // The accessor turns the stored values into RoadWheel pointers, so the idler is compared
    // through its base; the pointers are equal when they refer to the same object.
    EXPECT_EQ(system.road_wheels(), (std::vector<std::shared_ptr<RoadWheel>>{wheel, wheel}));
    EXPECT_EQ(system.initial_distance_tension(), 0.5);
    EXPECT_EQ(system.local_transform(), transform);
    EXPECT_EQ(wheel->local_center_axis(), axis);
    EXPECT_EQ(wheel->body(), body);
    EXPECT_EQ(wheel->radius(), 0.3);
    EXPECT_EQ(wheel->width(), 0.2);
}

// Uses a plain TEST with a registry of its own. The fixture's registry also holds the keys of the
// three other bundles, which would hide what this bundle adds by itself.
TEST(VehiclesRegistration, RegistersTheTwentyOneFactoriesAndNothingElse)
{
    // The keys in alphabetical order. They have no leading "velmora::", unlike the names in the
    // inheritance lists. A class added to the bundle needs its key here and, with the count in it,
    // a new test name.
    const std::vector<std::string> keys = {"Vehicles::Tracks::Belt",
                                           "Vehicles::Tracks::BoxLinkDescription",
                                           "Vehicles::Tracks::BoxLinkVariation",
                                           "Vehicles::Tracks::ContactGeometryLinkDescription",
                                           "Vehicles::Tracks::CyclicVariation",
                                           "Vehicles::Tracks::CylindricalIdler",
                                           "Vehicles::Tracks::CylindricalRoadWheel",
                                           "Vehicles::Tracks::CylindricalRoller",
                                           "Vehicles::Tracks::CylindricalSprocket",
                                           "Vehicles::Tracks::DefaultLinkDescription",
                                           "Vehicles::Tracks::DefaultLinkVariation",
                                           "Vehicles::Tracks::DiscretePulseVariation",
                                           "Vehicles::Tracks::FixedLinkCountBelt",
                                           "Vehicles::Tracks::IntertialRoadWheel",
                                           "Vehicles::Tracks::RigidCylindricalIdler",
                                           "Vehicles::Tracks::RigidCylindricalRoadWheelBody",
                                           "Vehicles::Tracks::RigidCylindricalRoller",
                                           "Vehicles::Tracks::RigidCylindricalSprocket",
                                           "Vehicles::Tracks::RoadWheel",
                                           "Vehicles::Tracks::SinusoidalVariation",
                                           "Vehicles::Tracks::System"};
    Core::Registry registry;
    // Passes the bundle's register function itself, so that the helper can run it on the empty
    // registry and compare the result with the keys. The callback gets a created object and
    // expects a call by this name with no arguments to give undefined and not to raise.
    Testing::checkRegistersOnly(registry, &registerBundle, keys, [](Core::Object& created) {
        EXPECT_TRUE(created.callDynamic("is_default_terrain_material", {}).isUndefined());
    });
}

} // namespace
} // namespace velmora::Vehicles::Tracks
