// The robot links: each class against its listing table, the narrowed contact geometry of the
// triangle-mesh link, the rigid body's signal traits, and what assigning their fields by name
// stores.

#include "RoboticsTestSupport.h"

#include "velmora/ClassTableCheck.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"
#include "velmora/Physics3D/Charges/ExternalTriMeshGeometry.h"
#include "velmora/Physics3D/Signals/AngularVelocity3DInputTrait.h"
#include "velmora/Physics3D/Signals/AngularVelocity3DOutputTrait.h"
#include "velmora/Physics3D/Signals/LinearVelocity3DInputTrait.h"
#include "velmora/Physics3D/Signals/LinearVelocity3DOutputTrait.h"
#include "velmora/Physics3D/Signals/Position3DOutputTrait.h"
#include "velmora/Physics3D/Signals/RPYOutputTrait.h"
#include "velmora/Robotics/Links/LinkData.h"
#include "velmora/Robotics/Links/RigidBoxLink.h"
#include "velmora/Robotics/Links/RigidLink.h"
#include "velmora/Robotics/Links/RigidTriMeshLink.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora::Robotics::Links {
namespace {

using Core::Any;
using Testing::AssignmentCase;
using Testing::chain;
using Testing::ClassRow;
using Testing::Form;
using Testing::Names;
using Testing::object;
using Testing::plain;

// Names run from the root class down to the link itself and carry the velmora:: prefix, unlike the
// registry keys used elsewhere in these tests. The box link and the mesh link extend this list by
// one name each, so a change in the bases of RigidLink is made here once and reaches three rows of
// the table.
const Names rigidBodyChain = {
    "velmora::Core::Object", "velmora::Physics::Bodies::Body", "velmora::Physics3D::Bodies::Body",
    "velmora::Physics3D::Bodies::RigidBody", "velmora::Robotics::Links::RigidLink"};

// Builds one row per link class: registry key, chain of class names, entry names, the subset of
// entries that hold objects, and the address of the class's method table. The entry names stand in
// alphabetical order, and the two erase calls below rely on the exact positions in those lists.
std::vector<ClassRow> linkTable()
{
    // Six of these seven fields are vectors and the seventh is an inertia. None holds a plain
    // value, so the LinkData row can pass this one list both as its entries and as its object
    // fields.
    const Names linkDataFields = {"end_main_axis",   "end_normal",   "end_position",  "inertia",
                                  "start_main_axis", "start_normal", "start_position"};
    const Names linkEntries = {"angular_velocity_world_input",
                               "angular_velocity_world_output",
                               "contact_geometry",
                               "end",
                               "inertia",
                               "is_dynamic",
                               "kinematics",
                               "linear_velocity_world_input",
                               "linear_velocity_world_output",
                               "position_output",
                               "rpy_output",
                               "start"};
    // The object fields are the entries without is_dynamic, whose value is a boolean.
    Names linkObjects = linkEntries;
    // Counting from zero, is_dynamic is at index 5: two angular velocity entries,
    // contact_geometry, end and inertia come before it. A name added ahead of it moves the index,
    // and the erase would then drop an object field and leave the boolean in.
    linkObjects.erase(linkObjects.begin() + 5);
    // The box link has the twelve entries of a rigid link plus arrow and geometry. Both sort ahead
    // of is_dynamic, which is why its position differs from the one in the shorter list.
    const Names boxEntries = {"angular_velocity_world_input",
                              "angular_velocity_world_output",
                              "arrow",
                              "contact_geometry",
                              "end",
                              "geometry",
                              "inertia",
                              "is_dynamic",
                              "kinematics",
                              "linear_velocity_world_input",
                              "linear_velocity_world_output",
                              "position_output",
                              "rpy_output",
                              "start"};
    Names boxObjects = boxEntries;
    // With arrow at 2 and geometry at 5, is_dynamic has moved from index 5 to index 7.
    boxObjects.erase(boxObjects.begin() + 7);
    // The mesh link reuses the name lists of the plain link, since it adds no entry and only
    // narrows the class of contact_geometry. The box link and the mesh link both extend the chain
    // that ends in RigidLink, so they are siblings and neither is a base of the other.
    return {
        {"Robotics::Links::LinkData",
         {"velmora::Core::Object", "velmora::Robotics::Links::LinkData"},
         linkDataFields,
         linkDataFields,
         &LinkData::s_methods.table},
        {"Robotics::Links::RigidLink", rigidBodyChain, linkEntries, linkObjects,
         &RigidLink::s_methods.table},
        {"Robotics::Links::RigidBoxLink",
         chain(rigidBodyChain, {"velmora::Robotics::Links::RigidBoxLink"}), boxEntries, boxObjects,
         &RigidBoxLink::s_methods.table},
        {"Robotics::Links::RigidTriMeshLink",
         chain(rigidBodyChain, {"velmora::Robotics::Links::RigidTriMeshLink"}), linkEntries,
         linkObjects, &RigidTriMeshLink::s_methods.table},
    };
}

// Maps a field to the registry key of an object class that suits it, for the class table check.
// Only contact_geometry needs the class key, because for the other names one answer serves each
// link class that has the field.
std::string linkKeptClass(const std::string& classKey, const std::string& field)
{
    // Built once, on the first call. Fields shared between classes need one entry: inertia serves
    // LinkData as well as the links. The key for start is the redirected connector, while end gets
    // the plain one.
    static const std::map<std::string, std::string> kept = {
        {"angular_velocity_world_input", "Physics3D::Signals::AngularVelocity3DInput"},
        {"angular_velocity_world_output", "Physics3D::Signals::AngularVelocity3DOutput"},
        {"arrow", "Physics3D::Charges::Box"},
        {"end", "Physics3D::Charges::MateConnector"},
        {"geometry", "Physics3D::Charges::Box"},
        {"inertia", "Physics3D::Bodies::Inertia"},
        {"kinematics", "Physics3D::Bodies::RigidBodyKinematics"},
        {"linear_velocity_world_input", "Physics3D::Signals::LinearVelocity3DInput"},
        {"linear_velocity_world_output", "Physics3D::Signals::LinearVelocity3DOutput"},
        {"position_output", "Physics3D::Signals::Position3DOutput"},
        {"rpy_output", "Physics3D::Signals::RPYOutput"},
        {"start", "Physics3D::Charges::RedirectedMateConnector"},
    };
    // Answered ahead of the map because the class decides. For Robotics::Links::RigidTriMeshLink
    // the result is the external mesh geometry; for RigidLink and RigidBoxLink it is a sphere.
    if (field == "contact_geometry") {
        return classKey == "Robotics::Links::RigidTriMeshLink"
                   ? "Physics3D::Charges::ExternalTriMeshGeometry"
                   : "Physics3D::Charges::Sphere";
    }
    const auto found = kept.find(field);
    // The fallback covers the six position, normal and axis fields of LinkData. It also answers
    // for a name nobody entered in the map, so a new object field that is no vector needs an entry
    // of its own above.
    return found != kept.end() ? found->second : "Math::Vec3";
}

using RobotLinks = test::RoboticsFixture;

TEST_F(RobotLinks, EveryLinkMeetsItsTable)
{
    Testing::checkClassTable(registry(), linkTable(), &linkKeptClass);
}

TEST_F(RobotLinks, TheTriangleMeshLinkNarrowsItsContactGeometry)
{
    // The field is read through two accessors, the one of the mesh link and the one of its base
    // RigidLink, and it is set through the base type. That matters because code holding a
    // RigidLink sees the wider declaration, under which a box is acceptable, while the object
    // behind it is a mesh link.
    test::checkNarrowing(registry(),
                         {"Robotics::Links::RigidTriMeshLink", "contact_geometry",
                          "Physics3D::Charges::ExternalTriMeshGeometry", "Physics3D::Charges::Box",
                          &test::readThrough<RigidTriMeshLink, &RigidTriMeshLink::contact_geometry>,
                          &test::readThrough<RigidLink, &RigidLink::contact_geometry>,
                          &test::setThrough<RigidLink>});
}

TEST_F(RobotLinks, AssigningByNameStoresWhatTheFieldAccepts)
{
    const char* link = "Robotics::Links::RigidLink";
    const char* boxLink = "Robotics::Links::RigidBoxLink";
    const char* box = "Physics3D::Charges::Box";
    // Each case gives a label, a class key, a field, the values to assign, their form and the
    // expected outcome. The cases labelled as accepted expect "=", those labelled as refused
    // expect "-", and the last one, which assigns a number to an object field, expects an error
    // text instead. The same box is tried on three link classes, which shows that the refusal
    // comes from the mesh link and not from the box.
    const std::vector<AssignmentCase> cases = {
        {"a link takes a box geometry", link, "contact_geometry", {object(box)}, Form::Single, "="},
        {"a box link takes a box geometry",
         boxLink,
         "contact_geometry",
         {object(box)},
         Form::Single,
         "="},
        {"a mesh link refuses a box geometry",
         "Robotics::Links::RigidTriMeshLink",
         "contact_geometry",
         {object(box)},
         Form::Single,
         "-"},
        {"a mesh link takes a mesh",
         "Robotics::Links::RigidTriMeshLink",
         "contact_geometry",
         {object("Physics3D::Charges::ExternalTriMeshGeometry")},
         Form::Single,
         "="},
        {"a cylinder is no arrow",
         boxLink,
         "arrow",
         {object("Physics3D::Charges::Cylinder")},
         Form::Single,
         "-"},
        {"a mesh is no box geometry",
         boxLink,
         "geometry",
         {object("Physics3D::Charges::ExternalTriMeshGeometry")},
         Form::Single,
         "-"},
        {"a box is an arrow", boxLink, "arrow", {object(box)}, Form::Single, "="},
        {"a vector is no inertia",
         "Robotics::Links::LinkData",
         "inertia",
         {object("Math::Vec3")},
         Form::Single,
         "-"},
        {"an inertia is no start position",
         "Robotics::Links::LinkData",
         "start_position",
         {object("Physics3D::Bodies::Inertia")},
         Form::Single,
         "-"},
        {"a body is no connector",
         link,
         "start",
         {object("Physics3D::Bodies::RigidBody")},
         Form::Single,
         "-"},
        {"a redirected connector is a connector",
         link,
         "end",
         {object("Physics3D::Charges::RedirectedMateConnector")},
         Form::Single,
         "="},
        {"is_dynamic is the rigid body's boolean",
         "Robotics::Links::RigidTriMeshLink",
         "is_dynamic",
         {plain(Any(true))},
         Form::Single,
         "="},
        {"a visual is a dynamic field",
         link,
         "visual",
         {object("Physics3D::Charges::Box")},
         Form::Single,
         "="},
        {"a number is no geometry",
         link,
         "contact_geometry",
         {plain(Any(1.0))},
         Form::Single,
         "",
         "Any does not represent an Object",
         {object(box)}},
    };
    Testing::checkEach(registry(), cases, &Testing::checkAssignment);
}

TEST_F(RobotLinks, LinksAreRigidBodiesWithTheirSixSignalTraits)
{
    for (const char* key : {"Robotics::Links::RigidLink", "Robotics::Links::RigidBoxLink",
                            "Robotics::Links::RigidTriMeshLink"}) {
        SCOPED_TRACE(key);
        // The link is made from its registry key and held through a general pointer, so the casts
        // below test the class the registry really creates.
        const auto link = Testing::make(registry(), key);
        // A dynamic cast yields null when the object lacks the base asked for. These checks are
        // EXPECT, so one missing trait does not hide the others.
        EXPECT_NE(std::dynamic_pointer_cast<Physics3D::Bodies::RigidBody>(link), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Physics3D::Signals::LinearVelocity3DInputTrait>(link),
                  nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Physics3D::Signals::AngularVelocity3DInputTrait>(link),
                  nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Physics3D::Signals::LinearVelocity3DOutputTrait>(link),
                  nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Physics3D::Signals::AngularVelocity3DOutputTrait>(link),
                  nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Physics3D::Signals::Position3DOutputTrait>(link),
                  nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Physics3D::Signals::RPYOutputTrait>(link), nullptr);

        // A member the class does not declare lists after the declared names.
        const auto names = test::entryNames(*link);
        link->setDynamic("visual", Any(Testing::make(registry(), "Physics3D::Charges::Box")));
        // The expected list starts from the names read before visual was set. Read afterwards,
        // they would already contain it, and the push below would list it twice.
        auto expected = names;
        expected.push_back("visual");
        EXPECT_EQ(test::entryNames(*link), expected);
    }
}

} // namespace
} // namespace velmora::Robotics::Links
