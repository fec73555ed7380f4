// Vacuum grippers, vacuum systems and suction cups: listings, assignments by name, the narrowed
// flexibility and dissipation of the six-degree-of-freedom cup joint, the gripper's trait bases
// and the initialisation of cups.

#include "RoboticsTestSupport.h"

#include "velmora/Physics/Signals/BoolInputTrait.h"
#include "velmora/Physics/Signals/BoolOutputTrait.h"
#include "velmora/Physics3D/Interactions/Dissipation/LockMechanicalDamping.h"
#include "velmora/Physics3D/Interactions/Flexibility/LinearElasticLockFlexibility.h"
#include "velmora/Physics3D/Interactions/Lock.h"
#include "velmora/Physics3D/Interactions/Toughness/DefaultLockToughness.h"
#include "velmora/Robotics/EndEffectors/ConstantVacuumSystem.h"
#include "velmora/Robotics/EndEffectors/SixDofSuctionCup.h"
#include "velmora/Robotics/EndEffectors/SixDofSuctionCupJoint.h"
#include "velmora/Robotics/EndEffectors/SuctionCup.h"
#include "velmora/Robotics/EndEffectors/VacuumGripper.h"
#include "velmora/RuntimeContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora::Robotics::EndEffectors {
namespace {

using Core::Any;
using Physics::Signals::BoolInputTrait;
using Physics::Signals::BoolOutputTrait;
using test::RoboticsContext;
using Testing::Form;
using Testing::object;
using Testing::plain;

namespace Flexibility = Physics3D::Interactions::Flexibility;
namespace Dissipation = Physics3D::Interactions::Dissipation;

using EndEffectorsRegistry = test::RoboticsFixture;

using Field = std::pair<std::string, std::string>;

// Both cup tables name this class for their connector members. The assignment cases below show
// that a plain `MateConnector` is refused for `object_connector`.
const char* const connector = "Physics3D::Charges::RedirectedMateConnector";

// The plain cup's members that hold objects, each with the class to use for it. They are 8 of its
// 13 entries; the other five are the two heights, the two radii and the `kinematically_controlled`
// flag. Here `body` is a link and `reference_body` a rigid body, while the table of the
// six-degree-of-freedom cup pairs a rigid body with a box link, so both members are covered with a
// body and with a link.
std::vector<Field> cupObjects()
{
    return {{"body", "Robotics::Links::RigidLink"},
            {"collapsed_mounting_connector", connector},
            {"gripper_connector", connector},
            {"lip_normal", "Math::Vec3"},
            {"local_transform", "Math::AffineTransform"},
            {"object_connector", connector},
            {"reference_body", "Physics3D::Bodies::RigidBody"},
            {"resting_mounting_connector", connector}};
}

// Each case gives a class, its entry names, its object members with a class for each, and type
// names from ancestor to descendant. A member added to one of these classes needs its name in the
// entry list and, if it holds an object, in the object list as well.
TEST_F(EndEffectorsRegistry, ListingsFollowTheTables)
{
    const char* const elasto = "Robotics::EndEffectors::SuctionCupElastoDynamics";
    const char* const joint = "Robotics::EndEffectors::SixDofSuctionCupJoint";
    const char* const vec3 = "Math::Vec3";
    // These 15 object members and the same five plain members as in the simple cup make up the 20
    // entry names in the case below.
    std::vector<Field> sixDofObjects = {
        {"body", "Physics3D::Bodies::RigidBody"},
        {"collapsed_elasto_dynamics", elasto},
        {"collapsed_joint", joint},
        {"collapsed_mounting_connector", connector},
        {"geometry", "Physics3D::Charges::ExternalTriMeshGeometry"},
        {"gripper_connector", connector},
        {"holder_relative_position", vec3},
        {"lip_normal", vec3},
        {"local_geometry_axis", vec3},
        {"local_transform", "Math::AffineTransform"},
        {"object_connector", connector},
        {"reference_body", "Robotics::Links::RigidBoxLink"},
        {"resting_elasto_dynamics", elasto},
        {"resting_joint", joint},
        {"resting_mounting_connector", connector},
    };
    // Both lists are filled by the loop below, so the entry names and the object members of the
    // elasto-dynamics cannot drift apart.
    std::vector<Field> elastoObjects;
    std::vector<std::string> elastoEntries;
    // Four axes times two kinds give eight names. The order of both loops keeps them alphabetical
    // like the other tables, from "around_lip_normal_dissipation" to "radial_axis_flexibility".
    for (const auto* axis :
         {"around_lip_normal", "around_radial_axis", "lip_normal", "radial_axis"}) {
        for (const auto& [kind, type] : std::vector<Field>{
                 {"_dissipation", "Physics::Interactions::Dissipation::MechanicalDamping"},
                 {"_flexibility", "Physics::Interactions::Flexibility::LinearElastic"}}) {
            // `kind` is a `std::string`, so the sum is a string although `axis` is only a
            // character pointer.
            elastoEntries.push_back(axis + kind);
            elastoObjects.emplace_back(axis + kind, type);
        }
    }
    const std::vector<Testing::ListingCase> cases = {
        {"Robotics::EndEffectors::VacuumSystem",
         {},
         {},
         {"velmora::Core::Object", "velmora::Robotics::EndEffectors::VacuumSystem"}},
        {"Robotics::EndEffectors::ConstantVacuumSystem",
         {"vacuum_level"},
         {},
         {"velmora::Core::Object", "velmora::Robotics::EndEffectors::VacuumSystem",
          "velmora::Robotics::EndEffectors::ConstantVacuumSystem"}},
        {"Robotics::EndEffectors::SuctionCup",
         {"body", "collapsed_height", "collapsed_mounting_connector", "gripper_connector",
          "kinematically_controlled", "lip_normal", "lip_radius", "local_transform",
          "mounting_radius", "object_connector", "reference_body", "resting_height",
          "resting_mounting_connector"},
         cupObjects(),
         {"velmora::Core::Object", "velmora::Physics::System", "velmora::Physics3D::System",
          "velmora::Physics3D::StructuralComponent",
          "velmora::Robotics::EndEffectors::SuctionCup"}},
        {"Robotics::EndEffectors::SixDofSuctionCup",
         {"body",
          "collapsed_elasto_dynamics",
          "collapsed_height",
          "collapsed_joint",
          "collapsed_mounting_connector",
          "geometry",
          "gripper_connector",
          "holder_relative_position",
          "kinematically_controlled",
          "lip_normal",
          "lip_radius",
          "local_geometry_axis",
          "local_transform",
          "mounting_radius",
          "object_connector",
          "reference_body",
          "resting_elasto_dynamics",
          "resting_height",
          "resting_joint",
          "resting_mounting_connector"},
         sixDofObjects,
         {"velmora::Robotics::EndEffectors::SuctionCup",
          "velmora::Robotics::EndEffectors::SixDofSuctionCup"}},
        {elasto,
         elastoEntries,
         elastoObjects,
         {"velmora::Core::Object", "velmora::Robotics::EndEffectors::SuctionCupElastoDynamics"}},
        {joint,
         {"charges", "clearance", "dissipation", "enable_interaction_input", "enable_snap",
          "enabled", "flexibility", "interaction_enabled_output", "toughness"},
         {{"clearance", "Physics3D::Interactions::Clearance::DefaultMateClearance"},
          {"dissipation", "Physics3D::Interactions::Dissipation::LockMechanicalDamping"},
          {"enable_interaction_input", "Physics::Signals::EnableInteractionInput"},
          {"flexibility", "Physics3D::Interactions::Flexibility::LinearElasticLockFlexibility"},
          {"interaction_enabled_output", "Physics::Signals::InteractionEnabledOutput"},
          {"toughness", "Physics3D::Interactions::Toughness::LockThresholdFracture"}},
         {"velmora::Physics3D::Interactions::Mate", "velmora::Physics3D::Interactions::Lock",
          "velmora::Robotics::EndEffectors::SixDofSuctionCupJoint"}},
        {"Robotics::EndEffectors::VacuumGripper",
         {"activate_input", "activated", "activated_output", "suction_cups", "vacuum_system"},
         {{"activate_input", "Physics::Signals::ActivateInput"},
          {"activated_output", "Physics::Signals::ActivatedOutput"},
          {"vacuum_system", "Robotics::EndEffectors::ConstantVacuumSystem"}},
         {"velmora::Core::Object", "velmora::Robotics::EndEffectors::VacuumGripper"}},
    };
    Testing::checkEach(registry(), cases, &Testing::checkListing);
    // The gripper's object listing never holds its cups.
    const auto gripper = Testing::make(registry(), "Robotics::EndEffectors::VacuumGripper");
    const auto cup = Any(Testing::make(registry(), "Robotics::EndEffectors::SuctionCup"));
    // The cups are the only objects assigned, so if the listing took them in, it would hold
    // entries that are not null.
    gripper->setDynamic("suction_cups", Any(std::vector<Any>{cup, cup}));
    // Three null entries are expected: `activate_input`, `activated_output` and `vacuum_system`,
    // none of which was set on this gripper.
    EXPECT_EQ(test::objectFields(*gripper), (std::vector<std::shared_ptr<Core::Object>>(3)));
}

// The joint narrows members that the lock already has. Were a narrowed member listed beside the
// inherited one, the joint would show more names or more object fields than the lock.
TEST_F(EndEffectorsRegistry, TheCupJointListsAsTheLockDoes)
{
    const auto lock = Testing::make(registry(), "Physics3D::Interactions::Lock");
    const auto joint = Testing::make(registry(), "Robotics::EndEffectors::SixDofSuctionCupJoint");
    EXPECT_EQ(test::entryNames(*joint), test::entryNames(*lock));
    EXPECT_EQ(test::objectFields(*joint).size(), test::objectFields(*lock).size());
    // Both objects get the same dynamic field, so the second comparison shows that the joint
    // treats fields outside its declared members as the lock does, in the same place of the
    // listing.
    for (auto* object : {lock.get(), joint.get()}) {
        object->setDynamic("zz_note", Any(std::int64_t(1)));
    }
    EXPECT_EQ(test::entryNames(*joint), test::entryNames(*lock));
}

// Covers three outcomes of an assignment by name: the value is stored, it is converted, or it is
// refused. An object of the wrong class is refused silently and leaves the member empty, while a
// value of the wrong basic kind, such as a String for a Real, raises an error.
TEST_F(EndEffectorsRegistry, AssignmentsByNameStoreConvertOrRaise)
{
    const char* gripper = "Robotics::EndEffectors::VacuumGripper";
    const char* cup = "Robotics::EndEffectors::SuctionCup";
    const char* sixDof = "Robotics::EndEffectors::SixDofSuctionCup";
    const char* joint = "Robotics::EndEffectors::SixDofSuctionCupJoint";
    const char* elasto = "Robotics::EndEffectors::SuctionCupElastoDynamics";
    const char* body = "Physics3D::Bodies::RigidBody";
    // Each case names a class, a member, the values given and whether they come as an Array. The
    // marks that follow stand for the values in order, "=" for stored and "-" for empty: two cups
    // and a rigid body give "==-". Then come, where needed, the expected error text, the member's
    // content before the assignment, and the stored value when it differs from the given one, as
    // when Int 3 becomes Real 3.0. In the case of a cup followed by a Real, the single "=" shows
    // that the cup before the failing element stays stored.
    const std::vector<Testing::AssignmentCase> cases = {
        {"cups of both kinds, a rigid body empty",
         gripper,
         "suction_cups",
         {object(cup), object(sixDof), object(body)},
         Form::Array,
         "==-"},
        {"a second assignment replaces the cups",
         gripper,
         "suction_cups",
         {object(sixDof)},
         Form::Array,
         "=",
         nullptr,
         {object(cup), object(cup)}},
        {"cups given no Array raise and stay empty",
         gripper,
         "suction_cups",
         {object(cup)},
         Form::NoArray,
         "",
         "Any does not represent an Array",
         {object(cup)}},
        {"a cup that is no object raises",
         gripper,
         "suction_cups",
         {object(cup), plain(Any(1.0))},
         Form::Array,
         "=",
         "Any does not represent an Object"},
        {"a constant vacuum system",
         gripper,
         "vacuum_system",
         {object("Robotics::EndEffectors::ConstantVacuumSystem")},
         Form::Single,
         "="},
        {"a cup is no vacuum system", gripper, "vacuum_system", {object(cup)}, Form::Single, "-"},
        {"activated is a Bool", gripper, "activated", {plain(Any(true))}, Form::Single, "="},
        {"activated given a Real raises",
         gripper,
         "activated",
         {plain(Any(1.0))},
         Form::Single,
         "-",
         "Any does not represent a Bool",
         {plain(Any(false))}},
        {"an activate input",
         gripper,
         "activate_input",
         {object("Physics::Signals::ActivateInput")},
         Form::Single,
         "="},
        {"a plain Boolean input is no activate input",
         gripper,
         "activate_input",
         {object("Physics::Signals::BoolInput")},
         Form::Single,
         "-"},
        {"an activated output",
         gripper,
         "activated_output",
         {object("Physics::Signals::ActivatedOutput")},
         Form::Single,
         "="},
        {"an unknown name is a dynamic field",
         "Robotics::EndEffectors::VacuumSystem",
         "pump",
         {plain(Any(std::int64_t(2)))},
         Form::Single,
         "="},
        {"a vacuum level given an Int",
         "Robotics::EndEffectors::ConstantVacuumSystem",
         "vacuum_level",
         {plain(Any(std::int64_t(3)))},
         Form::Single,
         "=",
         nullptr,
         {},
         Any(3.0)},
        {"a lip radius given a String raises",
         cup,
         "lip_radius",
         {plain(Any(std::string("x")))},
         Form::Single,
         "-",
         "Any does not represent a Real",
         {plain(Any(0.02))}},
        {"a link carries a cup",
         cup,
         "body",
         {object("Robotics::Links::RigidLink")},
         Form::Single,
         "="},
        {"a vector carries no cup", cup, "body", {object("Math::Vec3")}, Form::Single, "-"},
        {"a plain connector is no redirected one",
         cup,
         "object_connector",
         {object("Physics3D::Charges::MateConnector")},
         Form::Single,
         "-"},
        {"a plain lock is no cup joint",
         sixDof,
         "collapsed_joint",
         {object("Physics3D::Interactions::Lock")},
         Form::Single,
         "-"},
        {"a cup joint", sixDof, "resting_joint", {object(joint)}, Form::Single, "="},
        {"a box is no mesh geometry",
         sixDof,
         "geometry",
         {object("Physics3D::Charges::Box")},
         Form::Single,
         "-"},
        {"a mesh geometry",
         sixDof,
         "geometry",
         {object("Physics3D::Charges::ExternalTriMeshGeometry")},
         Form::Single,
         "="},
        {"elasto-dynamics",
         sixDof,
         "collapsed_elasto_dynamics",
         {object(elasto)},
         Form::Single,
         "="},
        {"a linear elastic flexibility",
         elasto,
         "radial_axis_flexibility",
         {object("Physics::Interactions::Flexibility::LinearElastic")},
         Form::Single,
         "="},
        {"a damping is no flexibility",
         elasto,
         "lip_normal_flexibility",
         {object("Physics::Interactions::Dissipation::MechanicalDamping")},
         Form::Single,
         "-"},
        {"a rigid flexibility is no linear elastic one",
         elasto,
         "around_lip_normal_flexibility",
         {object("Physics::Interactions::Flexibility::Rigid")},
         Form::Single,
         "-"},
        {"a mechanical damping",
         elasto,
         "around_radial_axis_dissipation",
         {object("Physics::Interactions::Dissipation::MechanicalDamping")},
         Form::Single,
         "="},
        {"the cup joint's flexibility",
         joint,
         "flexibility",
         {object("Physics3D::Interactions::Flexibility::LinearElasticLockFlexibility")},
         Form::Single,
         "="},
        {"the lock's default flexibility is refused",
         joint,
         "flexibility",
         {object("Physics3D::Interactions::Flexibility::DefaultLockFlexibility")},
         Form::Single,
         "-"},
        {"a hinge's flexibility is refused",
         joint,
         "flexibility",
         {object("Physics3D::Interactions::Flexibility::LinearElasticHingeFlexibility")},
         Form::Single,
         "-"},
        {"the cup joint's dissipation",
         joint,
         "dissipation",
         {object("Physics3D::Interactions::Dissipation::LockMechanicalDamping")},
         Form::Single,
         "="},
        {"the lock's default dissipation is refused",
         joint,
         "dissipation",
         {object("Physics3D::Interactions::Dissipation::DefaultLockDissipation")},
         Form::Single,
         "-"},
        {"the lock's toughness stays narrowed",
         joint,
         "toughness",
         {object("Physics3D::Interactions::Toughness::DefaultHingeToughness")},
         Form::Single,
         "-"},
        {"a lock toughness",
         joint,
         "toughness",
         {object("Physics3D::Interactions::Toughness::LockThresholdFracture")},
         Form::Single,
         "="},
        {"the mate's enable_snap", joint, "enable_snap", {plain(Any(false))}, Form::Single, "="},
    };
    Testing::checkEach(registry(), cases, &Testing::checkAssignment);
}

// One field the cup joint narrows: an object of `kept` is of the narrowed type, one of `refused`
// only of the type an ancestor declares; `read` is the joint's own accessor, `stored` the mate's
// member and `setInAncestor` the ancestor's own assignment.
struct CupJointNarrowing {
    // The name serves both for assigning and for finding the entry in the listing, so it must be
    // the exact member name.
    const char* field;
    // Class keys, from which the test makes one object of each kind through the registry.
    const char* kept;
    const char* refused;
    // The three accessors return different pointer types; widening each result to `Core::Object`
    // lets one table and one loop serve all of them.
    std::shared_ptr<Core::Object> (*read)(const SixDofSuctionCupJoint&);
    // Reads beneath the narrowing, so it can return an object that `read` reports as empty.
    std::shared_ptr<Core::Object> (*stored)(const SixDofSuctionCupJoint&);
    void (*setInAncestor)(SixDofSuctionCupJoint&, const std::string&, const Any&);
};

// What the joint gives for the field by name, in its entry listing, in its object listing and
// through its accessor.
void expectSeenAs(const SixDofSuctionCupJoint& joint, const CupJointNarrowing& test,
                  const std::shared_ptr<Core::Object>& expected)
{
    // An empty member reads as a default-constructed `Any`, not as an `Any` around a null pointer,
    // so the null case is built separately.
    const Any value = expected ? Any(expected) : Any();
    EXPECT_EQ(joint.getDynamic(test.field), value);
    std::vector<std::pair<std::string, Any>> entries;
    joint.extractEntriesTo(entries);
    // The entry must be present even when its value is empty: narrowing hides the object, not the
    // member's name.
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& pair) { return pair.first == test.field; });
    // Stops this helper before the end iterator is dereferenced. The assertion returns from the
    // helper only, so the calling test goes on.
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->second, value);
    const auto listed = test::objectFields(joint);
    // A kept object must be listed exactly once, not a second time through the ancestor's member.
    // For a null `expected` the count covers the empty fields: the joint has six object fields,
    // and as the test fills no other one, all six must be null.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), expected), expected ? 1 : 6);
    EXPECT_EQ(test.read(joint), expected);
}

// Takes each narrowed field through three states: an accepted object, a refused one assigned over
// it, and a refused one stored past the joint by an ancestor. After each step `expectSeenAs`
// checks what the joint shows and `stored` checks what the mate holds; the two differ only in the
// last state.
TEST_F(EndEffectorsRegistry, TheCupJointNarrowsOnTopOfTheLock)
{
    using Joint = SixDofSuctionCupJoint;
    const std::vector<CupJointNarrowing> cases = {
        {"flexibility", "Physics3D::Interactions::Flexibility::LinearElasticLockFlexibility",
         "Physics3D::Interactions::Flexibility::DefaultLockFlexibility",
         [](const Joint& joint) -> std::shared_ptr<Core::Object> { return joint.flexibility(); },
         [](const Joint& joint) -> std::shared_ptr<Core::Object> {
             // The qualified call picks the mate's accessor, which the joint's accessor of the
             // same name would otherwise hide.
             return joint.Mate::flexibility();
         },
         [](Joint& joint, const std::string& name, const Any& value) {
             // Naming the class switches off virtual dispatch, so the joint's own assignment,
             // which would refuse the object, is not entered. `Any(value)` hands over a copy
             // because `value` is const.
             joint.Lock::setDynamic(name, Any(value));
         }},
        {"dissipation", "Physics3D::Interactions::Dissipation::LockMechanicalDamping",
         "Physics3D::Interactions::Dissipation::DefaultLockDissipation",
         [](const Joint& joint) -> std::shared_ptr<Core::Object> { return joint.dissipation(); },
         [](const Joint& joint) -> std::shared_ptr<Core::Object> {
             return joint.Mate::dissipation();
         },
         [](Joint& joint, const std::string& name, const Any& value) {
             joint.Lock::setDynamic(name, Any(value));
         }},
        {"toughness", "Physics3D::Interactions::Toughness::LockThresholdFracture",
         "Physics3D::Interactions::Toughness::DefaultMateToughness",
         [](const Joint& joint) -> std::shared_ptr<Core::Object> { return joint.toughness(); },
         [](const Joint& joint) -> std::shared_ptr<Core::Object> {
             return joint.Mate::toughness();
         },
         [](Joint& joint, const std::string& name, const Any& value) {
             // Toughness has to go in through the mate: the lock narrows this member already and
             // would refuse a `DefaultMateToughness` itself, whereas for flexibility and
             // dissipation the lock still accepts the wider type.
             joint.Mate::setDynamic(name, Any(value));
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.field);
        const auto kept = Testing::make(registry(), test.kept);
        const auto refused = Testing::make(registry(), test.refused);
        // A new joint for each field keeps the other object fields empty, which the count of six
        // in `expectSeenAs` relies on.
        Joint joint;
        joint.setDynamic(test.field, Any(kept));
        expectSeenAs(joint, test, kept);
        // The joint has no separate storage for the narrowed member: what it accepts must arrive
        // in the mate's.
        EXPECT_EQ(test.stored(joint), kept);

        // The accepted object is still in place here, so this also shows that a refused assignment
        // clears the member instead of leaving the earlier object there.
        joint.setDynamic(test.field, Any(refused));
        expectSeenAs(joint, test, nullptr);
        EXPECT_EQ(test.stored(joint), nullptr);

        // Stored by an ancestor's own assignment, it lives in the mate's member, and the joint
        // still shows it empty.
        test.setInAncestor(joint, test.field, Any(refused));
        EXPECT_EQ(test.stored(joint), refused);
        expectSeenAs(joint, test, nullptr);
    }
    // The table's lambdas widen each result to `Core::Object` and so cannot show the accessors'
    // declared types. These checks hold them at compile time, and callers can use the narrowed
    // classes without a cast.
    static_assert(std::is_same_v<decltype(std::declval<Joint>().flexibility()),
                                 std::shared_ptr<Flexibility::LinearElasticLockFlexibility>>);
    static_assert(std::is_same_v<decltype(std::declval<Joint>().dissipation()),
                                 std::shared_ptr<Dissipation::LockMechanicalDamping>>);
    static_assert(std::is_same_v<decltype(std::declval<SixDofSuctionCup>().collapsed_joint()),
                                 std::shared_ptr<SixDofSuctionCupJoint>>);
    static_assert(std::is_same_v<decltype(std::declval<SixDofSuctionCup>().resting_joint()),
                                 std::shared_ptr<SixDofSuctionCupJoint>>);

    // The two joints have the same type, so a mix-up between them would still compile; setting
    // only the resting one shows that the names reach separate members.
    SixDofSuctionCup cup;
    const auto resting = std::make_shared<SixDofSuctionCupJoint>();
    cup.setDynamic("resting_joint", Any(resting));
    EXPECT_EQ(cup.resting_joint(), resting);
    EXPECT_EQ(cup.collapsed_joint(), nullptr);
}

// The signals find their source through these traits, so an object must be reachable as a trait
// and the trait must lead back to the same object.
TEST(EndEffectorTraits, GripperAndCupJointAreBooleanSignalObjects)
{
    const std::vector<std::shared_ptr<Core::Object>> objects = {
        std::make_shared<VacuumGripper>(), std::make_shared<SixDofSuctionCupJoint>()};
    for (const auto& object : objects) {
        SCOPED_TRACE(object->getTypeNames().back());
        // A cast across the inheritance tree, from the object base to a trait base. It works only
        // on the object's run-time type, and the result shares ownership with `object`.
        const auto input = std::dynamic_pointer_cast<BoolInputTrait>(object);
        const auto output = std::dynamic_pointer_cast<BoolOutputTrait>(object);
        ASSERT_NE(input, nullptr);
        ASSERT_NE(output, nullptr);
        // The way back must give the very same object, so a trait pointer can stand in for the
        // gripper or the joint without losing its identity.
        EXPECT_EQ(std::dynamic_pointer_cast<Core::Object>(input), object);
        EXPECT_EQ(std::dynamic_pointer_cast<Core::Object>(output), object);
    }
    // The casts above test the objects at run time; this fixes the gripper's bases at compile
    // time.
    static_assert(std::is_base_of_v<BoolInputTrait, VacuumGripper> &&
                  std::is_base_of_v<BoolOutputTrait, VacuumGripper>);
    // No other end effector is one.
    for (const auto& other : std::vector<std::shared_ptr<Core::Object>>{
             std::make_shared<SuctionCup>(), std::make_shared<ConstantVacuumSystem>()}) {
        EXPECT_EQ(std::dynamic_pointer_cast<BoolInputTrait>(other), nullptr);
        EXPECT_EQ(std::dynamic_pointer_cast<BoolOutputTrait>(other), nullptr);
    }
}

// Destroys a new gripper through one of its trait parts; its cups are released with it.
template <typename Trait>
void destroyThrough()
{
    // A raw pointer is needed: a `shared_ptr` made for the gripper remembers the type it was
    // created with and would delete through that, even when held as a trait.
    auto* gripper = new VacuumGripper();
    const auto cup = std::make_shared<SuctionCup>();
    gripper->setDynamic("suction_cups", Any(std::vector<Any>{Any(cup)}));
    gripper->setDynamic("vacuum_system", Any(std::make_shared<ConstantVacuumSystem>()));
    Trait* part = gripper;
    // Two owners: the local pointer and the gripper's list. The temporary vector of the assignment
    // is already gone.
    EXPECT_EQ(cup.use_count(), 2);
    // Deleting through a base is defined only if that base has a virtual destructor. The gripper's
    // own members are then destroyed too, and the count falls from 2 to 1.
    delete part;
    EXPECT_EQ(cup.use_count(), 1);
}

TEST(EndEffectorTraits, DestroyingThroughATraitPartFreesTheWholeGripper)
{
    destroyThrough<BoolInputTrait>();
    destroyThrough<BoolOutputTrait>();
    // The joint gets the same treatment through one trait, holding a flexibility so that its
    // inherited members have something to release. No count is checked here; the delete has to run
    // through.
    auto* joint = new SixDofSuctionCupJoint();
    joint->setDynamic("flexibility",
                      Any(std::make_shared<Flexibility::LinearElasticLockFlexibility>()));
    BoolOutputTrait* part = joint;
    delete part;
}

// Initialisation copies the reference held in `body` to `reference_body`. The loaded models cover
// a body that comes by default and one named in the text; the cup built in code covers a missing
// one.
TEST(CupInitialisation, ACupTakesItsBodyAsReferenceBody)
{
    struct InitCase {
        const char* what;
        std::string model;
    };
    // The model types give a cup a default rigid body.
    const std::vector<InitCase> cases = {
        {"a cup", "Cup is Robotics.EndEffectors.SuctionCup\n"},
        {"a six-degree-of-freedom cup carried by a link",
         "Cup is Robotics.EndEffectors.SixDofSuctionCup:\n"
         "    body becomes Robotics.Links.RigidLink\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case gets its own context, so errors reported for one model cannot show up in the
        // next.
        RoboticsContext context;
        const auto cup = context.load(test.model);
        // The message after `<<` is evaluated only when the assertion fails, so `front()` is not
        // called on an empty list.
        ASSERT_TRUE(context.errors().empty()) << context.errors().front();
        ASSERT_NE(cup, nullptr);
        EXPECT_TRUE(cup->isInitialized());
        const auto body = cup->getDynamic("body");
        // Without this check the comparison below would also pass with both members undefined.
        ASSERT_TRUE(body.isObject());
        // Equal here means the same object: the cup refers to its body and does not make a second
        // one.
        EXPECT_EQ(cup->getDynamic("reference_body"), body);
    }

    // A cup without a body, initialised as the top-level model, keeps no reference body.
    SuctionCup bare;
    Core::RuntimeContext runtime(nullptr);
    bare.triggerOnInit(runtime);
    // A missing body does not stop initialisation. A cup made directly in code has no default
    // body, unlike one loaded from model text.
    EXPECT_TRUE(bare.isInitialized());
    EXPECT_EQ(bare.reference_body(), nullptr);
}

// Differs from the cup above in having an owner. It still takes over its reference body and passes
// initialisation on to a member cup, but leaves its rigid body uninitialised.
TEST(CupInitialisation, AnOwnedCupInitialisesItsSystemMembersOnly)
{
    SuctionCup cup;
    const auto body = std::make_shared<Physics3D::Bodies::RigidBody>();
    const auto member = std::make_shared<SuctionCup>();
    cup.setDynamic("body", Any(body));
    // "spare" is no declared member, so the cup is held as a dynamic field; the checks below show
    // that initialisation reaches such fields too.
    cup.setDynamic("spare", Any(member));
    const auto owner = std::make_shared<VacuumGripper>();
    // The owner must be set before `triggerOnInit`, or the cup would be initialised as a top-level
    // model. Only the link to the owner is made: the gripper's own list of cups stays empty.
    cup.setOwner(owner);
    Core::RuntimeContext runtime(nullptr);
    cup.triggerOnInit(runtime);
    EXPECT_TRUE(cup.isInitialized());
    EXPECT_EQ(cup.reference_body(), body);
    EXPECT_TRUE(member->isInitialized());
    // The body is used as the reference without being initialised by the cup, so code that needs
    // an initialised body cannot count on the cup for it.
    EXPECT_FALSE(body->isInitialized());
}

// Calling an unknown method by name gives undefined and raises nothing. The name tried is that of
// the method the robot ports have, and all seven end effector classes must answer alike.
TEST(EndEffectorMethods, NoEndEffectorHasAMethod)
{
    for (const auto& object : std::vector<std::shared_ptr<Core::Object>>{
             std::make_shared<VacuumSystem>(), std::make_shared<ConstantVacuumSystem>(),
             std::make_shared<SuctionCup>(), std::make_shared<SixDofSuctionCup>(),
             std::make_shared<SuctionCupElastoDynamics>(),
             std::make_shared<SixDofSuctionCupJoint>(), std::make_shared<VacuumGripper>()}) {
        SCOPED_TRACE(object->getTypeNames().back());
        EXPECT_TRUE(object->callDynamic("process", {}).isUndefined());
    }
}

} // namespace
} // namespace velmora::Robotics::EndEffectors
