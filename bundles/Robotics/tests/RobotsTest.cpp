// Robots and serial manipulators: listings, assignments by name and the initialisation they keep
// from the three-dimensional system.

#include "RoboticsTestSupport.h"

#include "velmora/LogCapture.h"
#include "velmora/Robotics/Joints/HingeJoint.h"
#include "velmora/Robotics/Links/RigidLink.h"
#include "velmora/Robotics/Robots/SixAxisSerialManipulator.h"
#include "velmora/RuntimeContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Robotics::Robots {
namespace {

using Core::Any;
using test::RoboticsContext;
using Testing::Form;
using Testing::object;

// The names that all robots have in common, from the root down. The tests append the robot classes
// to a copy of it.
const std::vector<std::string> systemChain = {"velmora::Core::Object", "velmora::Physics::System",
                                              "velmora::Physics3D::System"};

// "link1" … "link6" or "joint1" … "joint6".
std::vector<std::string> numbered(const std::string& stem)
{
    // The names count from 1 to 6, while the vector is indexed from 0, so link3 stands at index 2.
    std::vector<std::string> names;
    for (int i = 1; i <= 6; ++i) {
        names.push_back(stem + std::to_string(i));
    }
    return names;
}

using RobotsRegistry = test::RoboticsFixture;

TEST_F(RobotsRegistry, ListingsFollowTheTables)
{
    // The inherited object fields, each with the key of the object that the listing check uses for
    // it. They are shared by the rows for Robot and for the manipulator.
    const std::pair<std::string, std::string> transform = {"local_transform",
                                                           "Math::AffineTransform"};
    const std::pair<std::string, std::string> reference = {"reference_body",
                                                           "Robotics::Links::RigidBoxLink"};
    // The expected entries are in alphabetical order across the class's own and its inherited
    // fields: data, the joints, kinematically_controlled, the links, local_transform,
    // reference_body. The inherited flag therefore stands between joint6 and link1.
    std::vector<std::string> manipulatorEntries = {"data"};
    std::vector<std::pair<std::string, std::string>> manipulatorObjects = {
        {"data", "Robotics::Robots::SerialManipulatorData"}};
    for (const auto& joint : numbered("joint")) {
        manipulatorEntries.push_back(joint);
        // The keys here are subclasses of the members' types: a velocity hinge joint for a
        // HingeJoint member, and below a tri-mesh link for a RigidLink member.
        manipulatorObjects.emplace_back(joint, "Robotics::Joints::VelocityHingeJoint");
    }
    // Goes into the entries only, since it holds no object. This is why the object listing is one
    // shorter.
    manipulatorEntries.push_back("kinematically_controlled");
    for (const auto& link : numbered("link")) {
        manipulatorEntries.push_back(link);
        manipulatorObjects.emplace_back(link, "Robotics::Links::RigidTriMeshLink");
    }
    manipulatorEntries.insert(manipulatorEntries.end(), {"local_transform", "reference_body"});
    manipulatorObjects.insert(manipulatorObjects.end(), {transform, reference});
    // The sums are 1 + 6 + 1 + 6 + 2 = 16 entries and 1 + 6 + 6 + 2 = 15 objects. The check guards
    // the expectation built above, before it is used to judge the class.
    ASSERT_EQ(manipulatorEntries.size(), 16u);
    ASSERT_EQ(manipulatorObjects.size(), 15u);

    const std::vector<Testing::ListingCase> cases = {
        {"Robotics::Robots::Robot",
         {"kinematically_controlled", "local_transform", "reference_body"},
         {transform, reference},
         {"velmora::Physics3D::System", "velmora::Robotics::Robots::Robot"}},
        {"Robotics::Robots::SerialManipulatorData",
         {"hinge_data", "link_data"},
         {},
         {"velmora::Core::Object", "velmora::Robotics::Robots::SerialManipulatorData"}},
        {"Robotics::Robots::SixAxisSerialManipulator",
         manipulatorEntries,
         manipulatorObjects,
         {"velmora::Physics3D::System", "velmora::Robotics::Robots::Robot",
          "velmora::Robotics::Robots::SixAxisSerialManipulator"}},
    };
    Testing::checkEach(registry(), cases, &Testing::checkListing);
    // A robot's members that no class declares follow the system's fields.
    const auto robot = Testing::make(registry(), "Robotics::Robots::Robot");
    // The name base_link would come first in alphabetical order. Its place at the end shows that a
    // dynamic field is appended after the declared ones and not sorted in among them.
    const auto member = Testing::make(registry(), "Robotics::Links::RigidLink");
    robot->setDynamic("base_link", Any(member));
    EXPECT_EQ(test::entryNames(*robot),
              (std::vector<std::string>{"kinematically_controlled", "local_transform",
                                        "reference_body", "base_link"}));
    // The two nulls are local_transform and reference_body, which are empty here but keep their
    // slots. The flag has no slot, and the dynamic member follows last.
    EXPECT_EQ(test::objectFields(*robot),
              (std::vector<std::shared_ptr<Core::Object>>{nullptr, nullptr, member}));
    for (const auto* key :
         {"Robotics::Robots::Robot", "Robotics::Robots::SixAxisSerialManipulator"}) {
        SCOPED_TRACE(key);
        // A copy, because names are appended for each key. The whole chain is compared, so a class
        // missing from the middle is noticed: four names for Robot, five for the manipulator.
        auto names = systemChain;
        names.push_back("velmora::Robotics::Robots::Robot");
        if (std::string(key) != "Robotics::Robots::Robot") {
            names.push_back("velmora::" + std::string(key));
        }
        EXPECT_EQ(Testing::make(registry(), key)->getTypeNames(), names);
    }
}

TEST_F(RobotsRegistry, AssignmentsByNameStoreConvertOrRaise)
{
    const char* robot = "Robotics::Robots::Robot";
    const char* arm = "Robotics::Robots::SixAxisSerialManipulator";
    const char* data = "Robotics::Robots::SerialManipulatorData";
    const char* linkData = "Robotics::Links::LinkData";
    const char* hingeData = "Robotics::Joints::HingeJointData";
    // A row gives the object's key, the field, the values assigned and the form in which they are
    // passed. The pattern has one character for each value, = for kept and - for refused, so "=-="
    // means that only the middle one of three is refused. After it may come the text expected to
    // be raised, then what the field held before, with nullptr as the text where only the earlier
    // content is needed.
    const std::vector<Testing::AssignmentCase> cases = {
        {"a box link is a rigid link",
         arm,
         "link3",
         {object("Robotics::Links::RigidBoxLink")},
         Form::Single,
         "="},
        {"a tri-mesh link is a rigid link",
         arm,
         "link6",
         {object("Robotics::Links::RigidTriMeshLink")},
         Form::Single,
         "="},
        {"a plain rigid body is no link",
         arm,
         "link3",
         {object("Physics3D::Bodies::RigidBody")},
         Form::Single,
         "-"},
        {"a prismatic joint is no hinge joint",
         arm,
         "joint2",
         {object("Robotics::Joints::PrismaticJoint")},
         Form::Single,
         "-"},
        {"a fixed joint is no hinge joint",
         arm,
         "joint1",
         {object("Robotics::Joints::FixedJoint")},
         Form::Single,
         "-"},
        {"hinge-joint data is no hinge joint",
         arm,
         "joint2",
         {object(hingeData)},
         Form::Single,
         "-"},
        {"a flexible torque joint is a hinge joint",
         arm,
         "joint4",
         {object("Robotics::Joints::FlexibleTorqueJoint")},
         Form::Single,
         "="},
        {"a position hinge joint is a hinge joint",
         arm,
         "joint5",
         {object("Robotics::Joints::PositionHingeJoint")},
         Form::Single,
         "="},
        {"the record", arm, "data", {object(data)}, Form::Single, "="},
        {"link data is no manipulator record", arm, "data", {object(linkData)}, Form::Single, "-"},
        {"a link given as a number raises",
         arm,
         "link1",
         {Testing::plain(Any(1.0))},
         Form::Single,
         "-",
         "Any does not represent an Object",
         {object("Robotics::Links::RigidLink")}},
        {"the system's reference body",
         arm,
         "reference_body",
         {object("Robotics::Links::RigidLink")},
         Form::Single,
         "="},
        {"a robot's unknown member is a dynamic field",
         robot,
         "upper_arm",
         {object("Robotics::Links::RigidLink")},
         Form::Single,
         "="},
        {"link data with a stranger in the middle",
         data,
         "link_data",
         {object(linkData), object(hingeData), object(linkData)},
         Form::Array,
         "=-="},
        {"hinge data keeps flexible joint data",
         data,
         "hinge_data",
         {object(hingeData), object("Robotics::Joints::FlexibleJointData")},
         Form::Array,
         "=="},
        {"a second assignment replaces the list",
         data,
         "hinge_data",
         {object(hingeData)},
         Form::Array,
         "=",
         nullptr,
         {object(hingeData), object(hingeData)}},
        {"an empty Array empties the list",
         data,
         "hinge_data",
         {},
         Form::Array,
         "",
         nullptr,
         {object(hingeData)}},
        {"a list given no Array raises and stays empty",
         data,
         "link_data",
         {object(linkData)},
         Form::NoArray,
         "",
         "Any does not represent an Array",
         {object(linkData)}},
    };
    // The rows share one registry, but each is checked by its own call and names its own key, so
    // their order does not matter.
    Testing::checkEach(registry(), cases, &Testing::checkAssignment);
}

TEST_F(RobotsRegistry, TheRecordListsNoneOfItsRecords)
{
    const auto record = Testing::make(registry(), "Robotics::Robots::SerialManipulatorData");
    const auto link = Any(Testing::make(registry(), "Robotics::Links::LinkData"));
    // The same record is put in twice, and a second list is filled below, so the object listing
    // would have several chances to show something if it followed the lists.
    record->setDynamic("link_data", Any(std::vector<Any>{link, link}));
    record->setDynamic(
        "hinge_data",
        Any(std::vector<Any>{Any(Testing::make(registry(), "Robotics::Joints::HingeJointData"))}));
    EXPECT_TRUE(test::objectFields(*record).empty());
    // Also a LinkData, but held by a dynamic field. It is listed, so what keeps the others out is
    // that they sit in a list, not their class.
    const auto note = Testing::make(registry(), "Robotics::Links::LinkData");
    record->setDynamic("note", Any(note));
    EXPECT_EQ(test::objectFields(*record), (std::vector<std::shared_ptr<Core::Object>>{note}));
}

TEST_F(RobotsRegistry, TypedAccessorsGiveTheStoredValues)
{
    SixAxisSerialManipulator arm;
    const auto record = std::make_shared<SerialManipulatorData>();
    const auto link = std::make_shared<Links::RigidLink>();
    const auto joint = std::make_shared<Joints::HingeJoint>();
    arm.setDynamic("data", Any(record));
    // Twelve different objects are made, and the originals are kept here. If two accessors were
    // swapped, or two names stored into one member, the comparisons below would fail, because
    // shared pointers are compared by identity.
    std::vector<std::shared_ptr<Links::RigidLink>> links;
    std::vector<std::shared_ptr<Joints::HingeJoint>> joints;
    for (int i = 1; i <= 6; ++i) {
        links.push_back(std::make_shared<Links::RigidLink>());
        joints.push_back(std::make_shared<Joints::HingeJoint>());
        arm.setDynamic("link" + std::to_string(i), Any(links.back()));
        arm.setDynamic("joint" + std::to_string(i), Any(joints.back()));
    }
    EXPECT_EQ(arm.data(), record);
    // The accessors are written out in the order 1 to 6 to match the order in which the loop
    // filled the vector.
    EXPECT_EQ((std::vector<std::shared_ptr<Links::RigidLink>>{
                  arm.link1(), arm.link2(), arm.link3(), arm.link4(), arm.link5(), arm.link6()}),
              links);
    EXPECT_EQ((std::vector<std::shared_ptr<Joints::HingeJoint>>{arm.joint1(), arm.joint2(),
                                                                arm.joint3(), arm.joint4(),
                                                                arm.joint5(), arm.joint6()}),
              joints);
    // Only one of the two lists is assigned. The hinge data must stay empty, which shows that the
    // lists are stored apart.
    record->setDynamic("link_data",
                       Any(std::vector<Any>{Any(std::make_shared<Links::LinkData>())}));
    EXPECT_EQ(record->link_data().size(), 1u);
    EXPECT_TRUE(record->hinge_data().empty());
}

TEST(RobotInitialisation, ATopLevelManipulatorTakesLinkOneAsReferenceBody)
{
    // The model type gives every link and joint a default object, none moved from its place.
    RoboticsContext context;
    // The model text has no body, so everything the arm holds comes from the model type itself.
    // Loading also runs the initialisation, with the arm as the top-level object.
    const auto arm = context.load("Arm is Robotics.Robots.SixAxisSerialManipulator\n");
    ASSERT_TRUE(context.errors().empty()) << context.errors().front();
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->isInitialized());
    for (const auto& link : numbered("link")) {
        // Checked before the links are read as objects, since asObject raises on an undefined
        // value.
        ASSERT_TRUE(arm->getDynamic(link).isObject()) << link;
    }
    // Nothing in the text sets a reference body, so it has been chosen during initialisation. It
    // is the same object as link1, not a copy.
    EXPECT_EQ(arm->getDynamic("reference_body").asObject(), arm->getDynamic("link1").asObject());
    // The joints are its sub-systems and are initialised with it.
    for (const auto& joint : numbered("joint")) {
        // Only the arm was loaded by name, so an initialised joint shows that the step was passed
        // on from the arm to its members.
        EXPECT_TRUE(arm->getDynamic(joint).asObject()->isInitialized()) << joint;
    }
}

TEST(RobotInitialisation, AManipulatorWithoutLinksKeepsAnEmptyReferenceBody)
{
    // Top-level (no owner): it runs Snap on itself, over no bodies.
    SixAxisSerialManipulator arm;
    // Built directly in C++, the arm gets none of the defaults of the model type. The joints are
    // filled in here, and the links stay empty.
    for (const auto& joint : numbered("joint")) {
        arm.setDynamic(joint, Any(std::make_shared<Joints::HingeJoint>()));
    }
    Core::RuntimeContext runtime(nullptr);
    // The initialisation is started by hand, because no loading context is there to do it. It has
    // to finish even though it finds no body to choose from.
    arm.triggerOnInit(runtime);
    EXPECT_TRUE(arm.isInitialized());
    // One empty field seen in two ways: the typed accessor gives a null pointer, reading by name
    // gives Undefined and not an object holding null.
    EXPECT_EQ(arm.reference_body(), nullptr);
    EXPECT_TRUE(arm.getDynamic("reference_body").isUndefined());
}

TEST(RobotInitialisation, JointsInitialiseAsSubSystemsInListingOrder)
{
    // Each joint, initialised as a sub-system, chooses its own reference body among its entries:
    // none of its fields holds a rigid body, so a member link added by model text is the one.
    SixAxisSerialManipulator arm;
    std::vector<std::shared_ptr<Joints::HingeJoint>> joints;
    for (int i = 1; i <= 6; ++i) {
        joints.push_back(std::make_shared<Joints::HingeJoint>());
        arm.setDynamic("joint" + std::to_string(i), Any(joints.back()));
    }
    const auto link = std::make_shared<Links::RigidLink>();
    // Index 2 is joint3. The name carried is not declared by the joint, so the link becomes a
    // dynamic field, and the choice of a reference body has to look at such fields too.
    joints[2]->setDynamic("carried", Any(link));
    // Not the top-level model: no Snap for an owned robot.
    const auto owner = std::make_shared<Robot>();
    Core::RuntimeContext runtime(nullptr);
    // The owner is set before the initialisation starts, so that the run already sees an owned
    // robot.
    arm.setOwner(owner);
    arm.triggerOnInit(runtime);
    EXPECT_TRUE(arm.isInitialized());
    for (const auto& joint : joints) {
        EXPECT_TRUE(joint->isInitialized());
    }
    // Joint3 takes the link it carries. Joint1 has none and stays empty, so each joint looks only
    // at its own entries and does not borrow a body from a neighbour.
    EXPECT_EQ(joints[2]->reference_body(), link);
    EXPECT_EQ(joints[0]->reference_body(), nullptr);
    // Links are no sub-systems: the robot's own step leaves them to the model's initialisation.
    EXPECT_FALSE(link->isInitialized());
}

TEST(RobotInitialisation, CallDynamicOnARobotFindsNoMethod)
{
    // The objects are made directly, without a registry. The lookup must cope with this and answer
    // Undefined for a robot, a manipulator and a plain record alike.
    for (const auto& robot : std::vector<std::shared_ptr<Core::Object>>{
             std::make_shared<Robot>(), std::make_shared<SixAxisSerialManipulator>(),
             std::make_shared<SerialManipulatorData>()}) {
        SCOPED_TRACE(robot->getTypeNames().back());
        // The name process exists on the ports of the same bundle, so this also checks that robots
        // do not share the ports' methods.
        EXPECT_TRUE(robot->callDynamic("process", {}).isUndefined());
    }
}

} // namespace
} // namespace velmora::Robotics::Robots
