// The robot joints: each class against its listing table, the narrowed mates and actuators,
// and what assigning their fields by name stores.

#include "RoboticsTestSupport.h"

#include "velmora/ClassTableCheck.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/Lock.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"
#include "velmora/Physics3D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Interactions/TorqueMotor.h"
#include "velmora/Physics3D/Interactions/TorsionSpring.h"
#include "velmora/Robotics/Joints/ActuatedJoint.h"
#include "velmora/Robotics/Joints/FixedJoint.h"
#include "velmora/Robotics/Joints/HingeJoint.h"
#include "velmora/Robotics/Joints/Joint.h"
#include "velmora/Robotics/Joints/PositionHingeJoint.h"
#include "velmora/Robotics/Joints/PrismaticJoint.h"
#include "velmora/Robotics/Joints/TorqueHingeJoint.h"
#include "velmora/Robotics/Joints/VelocityHingeJoint.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora::Robotics::Joints {
namespace {

using Core::Any;
using test::NarrowingCase;
using test::readThrough;
using test::setThrough;
using Testing::AssignmentCase;
using Testing::chain;
using Testing::ClassRow;
using Testing::Form;
using Testing::Names;
using Testing::object;
using Testing::plain;

// Type names run from the root class to the class itself, and the longer chains below extend this
// one at its end.
const Names jointChain = {"velmora::Core::Object", "velmora::Physics::System",
                          "velmora::Physics3D::System", "velmora::Robotics::Joints::Joint"};
const Names actuatedChain = chain(jointChain, {"velmora::Robotics::Joints::ActuatedJoint"});
// Shared by the hinge joint's own row and the three joints derived from it, so a class put in
// between has to be added only here.
const Names hingeChain = chain(actuatedChain, {"velmora::Robotics::Joints::HingeJoint"});

// Each row gives the class key, its chain of type names, its listed entries, those entries that
// hold an object, and the class's method table. A field added to a joint must be entered in the
// name lists of that joint and of the classes derived from it.
std::vector<ClassRow> jointTable()
{
    // Names stand in alphabetical order, not in order of declaration or inheritance.
    const Names jointEntries = {"kinematically_controlled", "links", "local_transform", "mate",
                                "reference_body"};
    // Leaves out `links`, which holds an array, and `kinematically_controlled`; jointKeptClass
    // therefore has no branch for either.
    const Names jointObjects = {"local_transform", "mate", "reference_body"};
    // The inherited names are written out again because `actuator` sorts in front of them, which
    // appending to the joint's list would not give.
    const Names actuatedEntries = {"actuator", "kinematically_controlled",
                                   "links",    "local_transform",
                                   "mate",     "reference_body"};
    const Names actuatedObjects = {"actuator", "local_transform", "mate", "reference_body"};
    // Used for the hinge joint, its three subclasses and the prismatic joint. An actuated joint
    // has no `range` of its own, so a range has to be declared further down the hierarchy.
    const Names rangedEntries = {
        "actuator",      "kinematically_controlled", "links", "local_transform", "mate", "range",
        "reference_body"};
    const Names rangedObjects = {"actuator", "local_transform", "mate", "range", "reference_body"};
    // The fixed joint reuses the plain joint's lists, and the position, torque and velocity hinges
    // reuse the hinge joint's: they narrow fields they inherit and add no entry.
    return {
        {"Robotics::Joints::Joint", jointChain, jointEntries, jointObjects,
         &Joint::s_methods.table},
        {"Robotics::Joints::FixedJoint",
         chain(jointChain, {"velmora::Robotics::Joints::FixedJoint"}), jointEntries, jointObjects,
         &FixedJoint::s_methods.table},
        {"Robotics::Joints::ActuatedJoint", actuatedChain, actuatedEntries, actuatedObjects,
         &ActuatedJoint::s_methods.table},
        {"Robotics::Joints::HingeJoint", hingeChain, rangedEntries, rangedObjects,
         &HingeJoint::s_methods.table},
        {"Robotics::Joints::PrismaticJoint",
         chain(actuatedChain, {"velmora::Robotics::Joints::PrismaticJoint"}), rangedEntries,
         rangedObjects, &PrismaticJoint::s_methods.table},
        {"Robotics::Joints::PositionHingeJoint",
         chain(hingeChain, {"velmora::Robotics::Joints::PositionHingeJoint"}), rangedEntries,
         rangedObjects, &PositionHingeJoint::s_methods.table},
        {"Robotics::Joints::TorqueHingeJoint",
         chain(hingeChain, {"velmora::Robotics::Joints::TorqueHingeJoint"}), rangedEntries,
         rangedObjects, &TorqueHingeJoint::s_methods.table},
        {"Robotics::Joints::VelocityHingeJoint",
         chain(hingeChain, {"velmora::Robotics::Joints::VelocityHingeJoint"}), rangedEntries,
         rangedObjects, &VelocityHingeJoint::s_methods.table},
    };
}

// An object each field of each joint keeps: the mate and the actuator of the class's own kind.
std::string jointKeptClass(const std::string& classKey, const std::string& field)
{
    // Lists the classes whose mate is not a hinge. The hinge joint and its subclasses are absent
    // and get the fallback, so a new joint with another mate needs an entry here.
    static const std::map<std::string, std::string> mates = {
        {"Robotics::Joints::FixedJoint", "Physics3D::Interactions::Lock"},
        {"Robotics::Joints::PrismaticJoint", "Physics3D::Interactions::Prismatic"},
        {"Robotics::Joints::Joint", "Physics3D::Interactions::Mate"},
        {"Robotics::Joints::ActuatedJoint", "Physics3D::Interactions::Mate"},
    };
    // Only the three specialised hinges narrow the actuator. The actuated, hinge and prismatic
    // joints get the general one-degree-of-freedom class instead.
    static const std::map<std::string, std::string> actuators = {
        {"Robotics::Joints::PositionHingeJoint", "Physics3D::Interactions::TorsionSpring"},
        {"Robotics::Joints::TorqueHingeJoint", "Physics3D::Interactions::TorqueMotor"},
        {"Robotics::Joints::VelocityHingeJoint",
         "Physics3D::Interactions::RotationalVelocityMotor"},
    };
    // Looks up with find, so a class without an entry yields the fallback. The result is returned
    // by value, which matters because `otherwise` is bound to a temporary made from a literal.
    const auto pick = [&](const std::map<std::string, std::string>& byClass,
                          const std::string& otherwise) {
        const auto found = byClass.find(classKey);
        return found == byClass.end() ? otherwise : found->second;
    };
    if (field == "mate") {
        // For example, VelocityHingeJoint has no entry in `mates` and yields Hinge, while
        // FixedJoint yields Lock.
        return pick(mates, "Physics3D::Interactions::Hinge");
    }
    if (field == "actuator") {
        return pick(actuators, "Physics::Interactions::Interaction1DOF");
    }
    if (field == "range") {
        // Only the prismatic joint slides; the other classes with a declared range are hinges and
        // hold a rotational one.
        return classKey == "Robotics::Joints::PrismaticJoint"
                   ? "Physics3D::Interactions::LinearRange"
                   : "Physics3D::Interactions::RotationalRange";
    }
    // Two names are left for this line, `local_transform` and `reference_body`. Any unknown name
    // would also come out as a Body, so a new object field needs its own branch above.
    return field == "local_transform" ? "Math::AffineTransform" : "Physics3D::Bodies::Body";
}

using RobotJoints = test::RoboticsFixture;

TEST_F(RobotJoints, EveryJointMeetsItsTable)
{
    // The function is handed over so that the check can ask, for a class and a field, which class
    // of object to use there.
    Testing::checkClassTable(registry(), jointTable(), &jointKeptClass);
}

TEST_F(RobotJoints, NarrowedMatesAndActuatorsLiveInTheAncestorsMember)
{
    // Reads the mate through the base class accessor. Comparing it with the accessor of the
    // derived class shows whether both see one stored member or the derived class keeps a second
    // one.
    const auto mateOfJoint = &readThrough<Joint, &Joint::mate>;
    // The same for the actuator, whose first declaring class is ActuatedJoint rather than Joint.
    const auto actuatorOfJoint = &readThrough<ActuatedJoint, &ActuatedJoint::actuator>;
    // Each row names the joint, the field, a class the field accepts and one it refuses, then the
    // reader of the narrowing class, the reader of the ancestor and a setter that goes through an
    // ancestor. The refused class is one the ancestor's field would take, such as a lock for a
    // hinge joint, so only the narrowing can turn it away.
    const std::vector<NarrowingCase> cases = {
        {"Robotics::Joints::HingeJoint", "mate", "Physics3D::Interactions::Hinge",
         "Physics3D::Interactions::Lock", &readThrough<HingeJoint, &HingeJoint::mate>, mateOfJoint,
         &setThrough<Joint>},
        {"Robotics::Joints::HingeJoint", "mate", "Physics3D::Interactions::Hinge",
         "Physics3D::Interactions::Prismatic", &readThrough<HingeJoint, &HingeJoint::mate>,
         mateOfJoint, &setThrough<Joint>},
        {"Robotics::Joints::PrismaticJoint", "mate", "Physics3D::Interactions::Prismatic",
         "Physics3D::Interactions::Hinge", &readThrough<PrismaticJoint, &PrismaticJoint::mate>,
         mateOfJoint, &setThrough<Joint>},
        {"Robotics::Joints::FixedJoint", "mate", "Physics3D::Interactions::Lock",
         "Physics3D::Interactions::Hinge", &readThrough<FixedJoint, &FixedJoint::mate>, mateOfJoint,
         &setThrough<Joint>},
        // Through a subclass of the hinge joint the hinge narrowing still holds.
        {"Robotics::Joints::VelocityHingeJoint", "mate", "Physics3D::Interactions::Hinge",
         "Physics3D::Interactions::Lock", &readThrough<HingeJoint, &HingeJoint::mate>, mateOfJoint,
         &setThrough<Joint>},
        {"Robotics::Joints::PositionHingeJoint", "actuator",
         "Physics3D::Interactions::TorsionSpring", "Physics3D::Interactions::TorqueMotor",
         &readThrough<PositionHingeJoint, &PositionHingeJoint::actuator>, actuatorOfJoint,
         &setThrough<ActuatedJoint>},
        {"Robotics::Joints::TorqueHingeJoint", "actuator", "Physics3D::Interactions::TorqueMotor",
         "Physics3D::Interactions::TorsionSpring",
         &readThrough<TorqueHingeJoint, &TorqueHingeJoint::actuator>, actuatorOfJoint,
         &setThrough<HingeJoint>},
        {"Robotics::Joints::VelocityHingeJoint", "actuator",
         "Physics3D::Interactions::RotationalVelocityMotor", "Physics3D::Interactions::TorqueMotor",
         &readThrough<VelocityHingeJoint, &VelocityHingeJoint::actuator>, actuatorOfJoint,
         &setThrough<ActuatedJoint>},
    };
    Testing::checkEach(registry(), cases, &test::checkNarrowing);
}

TEST_F(RobotJoints, AssigningByNameStoresWhatTheFieldAccepts)
{
    // Most rows use this class because it narrows the mate and the range but leaves the actuator
    // general, so accepted and refused objects can both be shown on it.
    const char* hinge = "Robotics::Joints::HingeJoint";
    // The element class of `links`. A derived RigidBoxLink is accepted as well, while a RigidBody,
    // which is not a rigid link, is not.
    const char* link = "Robotics::Links::RigidLink";
    // The outcome string has one sign for each assigned value, "=" for stored and "-" for refused.
    // For `links` with a rigid link, a rigid body and a box link it is "=-=": the middle one is
    // turned away without affecting its neighbours. A value of the wrong form has an empty outcome
    // and the text of the expected error instead. The trailing list, where given, is the earlier
    // content of the field, as in the row where a second assignment replaces the first.
    const std::vector<AssignmentCase> cases = {
        {"a plain joint takes a lock",
         "Robotics::Joints::Joint",
         "mate",
         {object("Physics3D::Interactions::Lock")},
         Form::Single,
         "="},
        {"a hinge joint refuses a lock",
         hinge,
         "mate",
         {object("Physics3D::Interactions::Lock")},
         Form::Single,
         "-"},
        {"a hinge joint refuses a prismatic mate",
         hinge,
         "mate",
         {object("Physics3D::Interactions::Prismatic")},
         Form::Single,
         "-"},
        {"a fixed joint refuses a hinge",
         "Robotics::Joints::FixedJoint",
         "mate",
         {object("Physics3D::Interactions::Hinge")},
         Form::Single,
         "-"},
        {"a prismatic joint refuses a rotational range",
         "Robotics::Joints::PrismaticJoint",
         "range",
         {object("Physics3D::Interactions::RotationalRange")},
         Form::Single,
         "-"},
        {"a prismatic joint takes a linear range",
         "Robotics::Joints::PrismaticJoint",
         "range",
         {object("Physics3D::Interactions::LinearRange")},
         Form::Single,
         "="},
        {"a hinge joint refuses a linear range",
         hinge,
         "range",
         {object("Physics3D::Interactions::LinearRange")},
         Form::Single,
         "-"},
        {"a velocity hinge refuses a torque motor",
         "Robotics::Joints::VelocityHingeJoint",
         "actuator",
         {object("Physics3D::Interactions::TorqueMotor")},
         Form::Single,
         "-"},
        {"a hinge joint takes a torque motor",
         hinge,
         "actuator",
         {object("Physics3D::Interactions::TorqueMotor")},
         Form::Single,
         "="},
        {"an actuated joint takes a torque motor",
         "Robotics::Joints::ActuatedJoint",
         "actuator",
         {object("Physics3D::Interactions::TorqueMotor")},
         Form::Single,
         "="},
        {"an actuated joint takes a range",
         "Robotics::Joints::ActuatedJoint",
         "actuator",
         {object("Physics3D::Interactions::RotationalRange")},
         Form::Single,
         "="},
        {"a hinge joint takes the drive-train motor",
         hinge,
         "actuator",
         {object("DriveTrain::TorqueMotor")},
         Form::Single,
         "="},
        {"an actuator is no mate",
         hinge,
         "actuator",
         {object("Physics3D::Interactions::Hinge")},
         Form::Single,
         "-"},
        {"links keep rigid links only",
         hinge,
         "links",
         {object(link), object("Physics3D::Bodies::RigidBody"),
          object("Robotics::Links::RigidBoxLink")},
         Form::Array,
         "=-="},
        {"a second links assignment replaces the first",
         "Robotics::Joints::FixedJoint",
         "links",
         {object(link)},
         Form::Array,
         "=",
         nullptr,
         {object(link), object(link)}},
        {"links that are no Array",
         hinge,
         "links",
         {plain(Any(1.0))},
         Form::NoArray,
         "",
         "Any does not represent an Array",
         {object(link)}},
        {"a number is no mate",
         hinge,
         "mate",
         {plain(Any(1.0))},
         Form::Single,
         "",
         "Any does not represent an Object",
         {object("Physics3D::Interactions::Hinge")}},
        {"a range on a fixed joint is a dynamic field",
         "Robotics::Joints::FixedJoint",
         "range",
         {object("Physics3D::Interactions::RotationalRange")},
         Form::Single,
         "="},
        {"a range on a plain joint is a dynamic field",
         "Robotics::Joints::Joint",
         "range",
         {plain(Any(2.0))},
         Form::Single,
         "="},
        {"names are matched exactly",
         hinge,
         "Mate",
         {object("Physics3D::Interactions::Lock")},
         Form::Single,
         "="},
    };
    // Rows on undeclared names belong to the same check: `range` on a fixed joint, or `Mate` with
    // a capital, has no declared type to meet. That is why a plain number or a lock is stored
    // there although the declared field would refuse it.
    Testing::checkEach(registry(), cases, &Testing::checkAssignment);
}

TEST_F(RobotJoints, ANameDifferingInCaseLeavesTheDeclaredFieldAndListsAfterIt)
{
    const auto joint = Testing::make(registry(), "Robotics::Joints::HingeJoint");
    const auto hingeMate = Testing::make(registry(), "Physics3D::Interactions::Hinge");
    // Fills the declared field first, so that a later write reaching it by mistake would show.
    joint->setDynamic("mate", Any(hingeMate));
    // A lock is what the declared `mate` of a hinge joint refuses, so a lookup that ignored case
    // could not store it.
    joint->setDynamic("Mate", Any(Testing::make(registry(), "Physics3D::Interactions::Lock")));
    // The hinge must still be the same object after the write to the other spelling.
    EXPECT_EQ(joint->getDynamic("mate"), Any(hingeMate));
    // Declared names come first in alphabetical order and the dynamic one follows. A plain sort by
    // character code would have put the capital M at the front, so this also pins that dynamic
    // names are appended.
    EXPECT_EQ(test::entryNames(*joint),
              (Names{"actuator", "kinematically_controlled", "links", "local_transform", "mate",
                     "range", "reference_body", "Mate"}));
    // An unset range of a fixed joint reads as Undefined.
    EXPECT_TRUE(Testing::make(registry(), "Robotics::Joints::FixedJoint")
                    ->getDynamic("range")
                    .isUndefined());
}

// A robot joint's range and actuator act on the joint's own mate: they take the mate's
// connectors, so the range limits that hinge or prismatic and a motor drives it. A flexible
// joint's one-dimensional motor takes none of the three-dimensional connectors.
TEST(RobotJointRanges, RangeAndActuatorTakeTheMatesConnectors)
{
    struct Case {
        const char* joint;
        // False for the flexible joint alone. It concerns the actuator only, since the range is
        // expected to take the connectors in every row.
        bool actuatorTakesThem;
    };
    const Case cases[] = {
        {"Robotics.Joints.HingeJoint", true},
        {"Robotics.Joints.PrismaticJoint", true},
        {"Robotics.Joints.VelocityHingeJoint", true},
        {"Robotics.Joints.PositionHingeJoint", true},
        {"Robotics.Joints.FlexibleAngularVelocityJoint", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.joint);
        // A fresh context for each joint keeps the errors and objects of one model out of the
        // next.
        test::RoboticsContext context;
        // The first piece is made a std::string because two character pointers cannot be added.
        // The indentation belongs to the model text: the range lines sit inside the joint, while
        // the mate's charges are set from the enclosing system, where `base.mc` and `link.mc` can
        // be named.
        const auto root = context.load(std::string("Arm is Physics3D.System:\n"
                                                   "    base is Physics3D.Bodies.RigidBody:\n"
                                                   "        mc is Physics3D.Charges.MateConnector\n"
                                                   "    link is Physics3D.Bodies.RigidBody:\n"
                                                   "        mc is Physics3D.Charges.MateConnector\n"
                                                   "    joint is ") +
                                       row.joint +
                                       ":\n"
                                       "        range.start: -1.57\n"
                                       "        range.end: 1.57\n"
                                       "    joint.mate.charges: [base.mc, link.mc]\n");
        // Runs before the check of `root`, so a model that fails to load still reports its errors.
        context.expectNoErrors();
        ASSERT_TRUE(root);
        // Built from the loaded objects in the order the model lists them, base before link, so
        // the comparisons below cover both identity and order.
        const Any connectors = test::list(
            {Any(root->resolveObjectPath("base.mc")), Any(root->resolveObjectPath("link.mc"))});
        // The model sets charges on the mate alone. Finding them on the range shows that the joint
        // passes them on.
        EXPECT_EQ(Testing::valueAt(*root, "joint.range.charges"), connectors);
        // Taking over the connectors must not disturb the limit written in the model.
        EXPECT_EQ(Testing::valueAt(*root, "joint.range.start"), Any(-1.57));
        // The flexible joint's actuator is expected to hold an empty list, which differs from an
        // undefined value and from a list with empty entries.
        EXPECT_EQ(Testing::valueAt(*root, "joint.actuator.charges"),
                  row.actuatorTakesThem ? connectors : test::list({}));
    }
}

} // namespace
} // namespace velmora::Robotics::Joints
