// The joint records, the joint drive trains and the flexible joints: each class against its
// listing table, the narrowed actuators, the drive train kept in the trait part, and what
// assigning their fields by name stores.

#include "RoboticsTestSupport.h"

#include "velmora/ClassTableCheck.h"
#include "velmora/DriveTrain/TorqueMotor.h"
#include "velmora/Physics1D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Robotics/Joints/CoupledJointDriveTrain.h"
#include "velmora/Robotics/Joints/FlexibleAngularVelocityJoint.h"
#include "velmora/Robotics/Joints/FlexibleJointData.h"
#include "velmora/Robotics/Joints/FlexibleJointDriveTrain.h"
#include "velmora/Robotics/Joints/FlexibleJointTrait.h"
#include "velmora/Robotics/Joints/FlexibleTorqueJoint.h"
#include "velmora/Robotics/Joints/HingeJointData.h"
#include "velmora/Robotics/Joints/JointData.h"
#include "velmora/Robotics/Links/RigidLink.h"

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

// Type names run from the root class down to the most derived. This chain must stay defined above
// the hinge chain, which reads it during initialisation: within one source file globals are built
// in order of definition, so swapping them would copy a list that does not exist yet.
const Names flexibleSystemChain = {"velmora::Core::Object", "velmora::Physics::System",
                                   "velmora::Physics3D::System"};
// Stops at the plain hinge joint, so that each flexible joint row adds just its own name. The
// trait that holds the drive train has no place here, although both joints have a drive_train
// field.
const Names flexibleHingeChain =
    chain(flexibleSystemChain,
          {"velmora::Robotics::Joints::Joint", "velmora::Robotics::Joints::ActuatedJoint",
           "velmora::Robotics::Joints::HingeJoint"});
// Records descend straight from Object and not from System, which is why their rows do not build
// on the system chain.
const Names hingeDataChain = {"velmora::Core::Object", "velmora::Robotics::Joints::JointData",
                              "velmora::Robotics::Joints::HingeJointData"};

// Each row gives the class key without the leading namespace, the type name chain, the entry
// names, the subset of entries that hold single objects, and the address of the class's static
// method table. Names are in alphabetical order, whichever class declares them, and later tests
// index into the listing by that order.
std::vector<ClassRow> jointDataTable()
{
    // Ten entries: along the main, cross and normal axes, but around cross and normal only. The
    // record test relies on stiffness_around_main being absent here, because it uses that name as
    // an undeclared one.
    const Names hingeDataEntries = {"damping_along_cross",    "damping_along_main",
                                    "damping_along_normal",   "damping_around_cross",
                                    "damping_around_normal",  "stiffness_along_cross",
                                    "stiffness_along_main",   "stiffness_along_normal",
                                    "stiffness_around_cross", "stiffness_around_normal"};
    // The ten hinge entries plus six for gear and motor, sixteen in all. They are merged
    // alphabetically rather than appended after the inherited ones, so gear_inertia falls between
    // the damping and the stiffness names.
    const Names flexibleDataEntries = {"damping_along_cross",
                                       "damping_along_main",
                                       "damping_along_normal",
                                       "damping_around_cross",
                                       "damping_around_normal",
                                       "gear_inertia",
                                       "gear_ratio",
                                       "max_motor_torque",
                                       "motor_damping",
                                       "motor_inertia",
                                       "motor_stiffness",
                                       "stiffness_along_cross",
                                       "stiffness_along_main",
                                       "stiffness_along_normal",
                                       "stiffness_around_cross",
                                       "stiffness_around_normal"};
    // Both flexible joints share this list. drive_train comes second, at index 1, although it is
    // kept in the trait part; the accessor test depends on that position and on the total of
    // eight.
    const Names flexibleEntries = {"actuator", "drive_train",     "kinematically_controlled",
                                   "links",    "local_transform", "mate",
                                   "range",    "reference_body"};
    // The entries without kinematically_controlled and links, which leaves six. links takes an
    // array, so it is not among the single object fields. drive_train is again at index 1.
    const Names flexibleObjects = {"actuator", "drive_train", "local_transform",
                                   "mate",     "range",       "reference_body"};
    // The three record rows have an empty object list. A class added here with an object field
    // also needs that field in the lookup function below, unless the name is already there with
    // the same class.
    return {
        {"Robotics::Joints::JointData",
         {"velmora::Core::Object", "velmora::Robotics::Joints::JointData"},
         {},
         {},
         &JointData::s_methods.table},
        {"Robotics::Joints::HingeJointData",
         hingeDataChain,
         hingeDataEntries,
         {},
         &HingeJointData::s_methods.table},
        {"Robotics::Joints::FlexibleJointData",
         chain(hingeDataChain, {"velmora::Robotics::Joints::FlexibleJointData"}),
         flexibleDataEntries,
         {},
         &FlexibleJointData::s_methods.table},
        {"Robotics::Joints::FlexibleJointDriveTrain",
         chain(flexibleSystemChain, {"velmora::Robotics::Joints::FlexibleJointDriveTrain"}),
         {"gear", "gear_shaft", "hinge_actuator", "kinematically_controlled", "local_transform",
          "motor_shaft", "reference_body", "sensor"},
         {"gear", "gear_shaft", "hinge_actuator", "local_transform", "motor_shaft",
          "reference_body", "sensor"},
         &FlexibleJointDriveTrain::s_methods.table},
        {"Robotics::Joints::CoupledJointDriveTrain",
         chain(flexibleSystemChain, {"velmora::Robotics::Joints::CoupledJointDriveTrain"}),
         {"kinematically_controlled", "local_transform", "mimic_actuator", "primary_actuator",
          "reference_body", "sensor", "shaft"},
         {"local_transform", "mimic_actuator", "primary_actuator", "reference_body", "sensor",
          "shaft"},
         &CoupledJointDriveTrain::s_methods.table},
        {"Robotics::Joints::FlexibleAngularVelocityJoint",
         chain(flexibleHingeChain, {"velmora::Robotics::Joints::FlexibleAngularVelocityJoint"}),
         flexibleEntries, flexibleObjects, &FlexibleAngularVelocityJoint::s_methods.table},
        {"Robotics::Joints::FlexibleTorqueJoint",
         chain(flexibleHingeChain, {"velmora::Robotics::Joints::FlexibleTorqueJoint"}),
         flexibleEntries, flexibleObjects, &FlexibleTorqueJoint::s_methods.table},
    };
}

// Handed to the table check as a callback that names a class the given object field keeps. The
// name is not the field's limit: primary_actuator answers a HingeActuator here, yet the assignment
// cases expect a PrismaticActuator to be stored there too.
std::string flexibleKeptClass(const std::string& classKey, const std::string& field)
{
    // Keyed by field name alone, which works because fields shared between rows, such as sensor or
    // reference_body, have the same class in each of them.
    static const std::map<std::string, std::string> kept = {
        {"drive_train", "Robotics::Joints::FlexibleJointDriveTrain"},
        {"gear", "DriveTrain::Gear"},
        {"gear_shaft", "DriveTrain::Shaft"},
        {"hinge_actuator", "DriveTrain::HingeActuator"},
        {"local_transform", "Math::AffineTransform"},
        {"mate", "Physics3D::Interactions::Hinge"},
        {"mimic_actuator", "DriveTrain::Actuator"},
        {"motor_shaft", "DriveTrain::Shaft"},
        {"primary_actuator", "DriveTrain::HingeActuator"},
        {"range", "Physics3D::Interactions::RotationalRange"},
        {"reference_body", "Physics3D::Bodies::Body"},
        {"sensor", "Robotics::Signals::Sensor"},
        {"shaft", "DriveTrain::Shaft"},
    };
    // The one field whose class depends on its owner, so it is answered before the map is
    // consulted. Any key other than the torque joint gets the velocity motor, so a third kind of
    // flexible joint would need its own branch.
    if (field == "actuator") {
        return classKey == "Robotics::Joints::FlexibleTorqueJoint"
                   ? "DriveTrain::TorqueMotor"
                   : "Physics1D::Interactions::RotationalVelocityMotor";
    }
    // at() throws std::out_of_range for a field without an entry, so a forgotten name ends the
    // test with an error instead of passing on an empty class name.
    return kept.at(field);
}

using FlexibleJoints = test::RoboticsFixture;

TEST_F(FlexibleJoints, EveryClassMeetsItsTable)
{
    Testing::checkClassTable(registry(), jointDataTable(), &flexibleKeptClass);
}

TEST_F(FlexibleJoints, TheActuatorIsNarrowedToTheOneDimensionalMotorsOfOtherBundles)
{
    // Reads the actuator through the base class accessor, while the two readers below go through
    // the accessor of the flexible joint itself. Each case carries both, so the narrowed view and
    // the base view are checked on the same joint.
    const auto stored = &readThrough<ActuatedJoint, &ActuatedJoint::actuator>;
    const char* velocityJoint = "Robotics::Joints::FlexibleAngularVelocityJoint";
    const char* torqueJoint = "Robotics::Joints::FlexibleTorqueJoint";
    const auto velocityActuator =
        &readThrough<FlexibleAngularVelocityJoint, &FlexibleAngularVelocityJoint::actuator>;
    // The cases below list the joint, the field, a class it keeps, a class it refuses, the two
    // readers and a setter. The setter is instantiated for a base class, HingeJoint or
    // ActuatedJoint for the actuators, so the narrowing has to hold for callers who know nothing
    // of the flexible type. The last case does the same for mate, which HingeJoint narrows to a
    // Hinge and which is read and set through Joint.
    const auto torqueActuator = &readThrough<FlexibleTorqueJoint, &FlexibleTorqueJoint::actuator>;
    // The like-named motors of the three-dimensional bundle are other classes: a plain hinge
    // joint would take them, a flexible joint stores them empty.
    const std::vector<NarrowingCase> cases = {
        {torqueJoint, "actuator", "DriveTrain::TorqueMotor",
         "Physics1D::Interactions::RotationalVelocityMotor", torqueActuator, stored,
         &setThrough<HingeJoint>},
        {torqueJoint, "actuator", "DriveTrain::TorqueMotor", "Physics3D::Interactions::TorqueMotor",
         torqueActuator, stored, &setThrough<ActuatedJoint>},
        {velocityJoint, "actuator", "Physics1D::Interactions::RotationalVelocityMotor",
         "DriveTrain::TorqueMotor", velocityActuator, stored, &setThrough<HingeJoint>},
        {velocityJoint, "actuator", "Physics1D::Interactions::RotationalVelocityMotor",
         "Physics3D::Interactions::RotationalVelocityMotor", velocityActuator, stored,
         &setThrough<ActuatedJoint>},
        {torqueJoint, "mate", "Physics3D::Interactions::Hinge", "Physics3D::Interactions::Lock",
         &readThrough<HingeJoint, &HingeJoint::mate>, &readThrough<Joint, &Joint::mate>,
         &setThrough<Joint>},
    };
    Testing::checkEach(registry(), cases, &test::checkNarrowing);
}

// Separates two kinds of refusal. An object of the wrong class is dropped and the field ends up
// empty, whereas a value of the wrong kind, such as a number for a drive train, is met with an
// error message.
TEST_F(FlexibleJoints, AssigningByNameStoresWhatTheFieldAccepts)
{
    const char* flexibleTrain = "Robotics::Joints::FlexibleJointDriveTrain";
    const char* coupledTrain = "Robotics::Joints::CoupledJointDriveTrain";
    const char* prismaticActuator = "DriveTrain::PrismaticActuator";
    // The mark string has one sign per assigned value: an equals sign where it is stored, a dash
    // where it is refused. For hinge_data the three records give "=-=", since the plain JointData
    // in the middle is no hinge record while its neighbours are. Cases expecting an error have no
    // marks and give the message instead. The gear ratio case also names the value read back,
    // because the integer 100 returns as the Real 100.0.
    const std::vector<AssignmentCase> cases = {
        {"a coupled train is no flexible joint's train",
         "Robotics::Joints::FlexibleTorqueJoint",
         "drive_train",
         {object(coupledTrain)},
         Form::Single,
         "-"},
        {"a flexible train is a flexible joint's train",
         "Robotics::Joints::FlexibleAngularVelocityJoint",
         "drive_train",
         {object(flexibleTrain)},
         Form::Single,
         "="},
        {"a number is no drive train",
         "Robotics::Joints::FlexibleTorqueJoint",
         "drive_train",
         {plain(Any(1.0))},
         Form::Single,
         "",
         "Any does not represent an Object",
         {object(flexibleTrain)}},
        {"the mimic actuator takes a prismatic actuator",
         coupledTrain,
         "mimic_actuator",
         {object(prismaticActuator)},
         Form::Single,
         "="},
        {"the primary actuator takes a prismatic actuator",
         coupledTrain,
         "primary_actuator",
         {object(prismaticActuator)},
         Form::Single,
         "="},
        {"the hinge actuator refuses a prismatic actuator",
         flexibleTrain,
         "hinge_actuator",
         {object(prismaticActuator)},
         Form::Single,
         "-"},
        {"a flexible gear is a gear",
         flexibleTrain,
         "gear",
         {object("DriveTrain::FlexibleGear")},
         Form::Single,
         "="},
        {"a viscous gear is a gear",
         flexibleTrain,
         "gear",
         {object("DriveTrain::ViscousGear")},
         Form::Single,
         "="},
        {"a gear box is no gear",
         flexibleTrain,
         "gear",
         {object("DriveTrain::GearBox")},
         Form::Single,
         "-"},
        {"a gear is no shaft",
         coupledTrain,
         "shaft",
         {object("DriveTrain::Gear")},
         Form::Single,
         "-"},
        {"the sensor is the robot sensor",
         coupledTrain,
         "sensor",
         {object("Robotics::Signals::Sensor")},
         Form::Single,
         "="},
        {"an Int gear ratio reads back as a Real",
         "Robotics::Joints::FlexibleJointData",
         "gear_ratio",
         {plain(Any(std::int64_t{100}))},
         Form::Single,
         "=",
         nullptr,
         {},
         Any(100.0)},
        {"a String is no stiffness",
         "Robotics::Joints::HingeJointData",
         "stiffness_along_main",
         {plain(Any(std::string("stiff")))},
         Form::Single,
         "",
         "Any does not represent a Real",
         {plain(Any(2.0))}},
        {"hinge records keep flexible records",
         "Robotics::Robots::SerialManipulatorData",
         "hinge_data",
         {object("Robotics::Joints::FlexibleJointData"), object("Robotics::Joints::JointData"),
          object("Robotics::Joints::HingeJointData")},
         Form::Array,
         "=-="},
    };
    Testing::checkEach(registry(), cases, &Testing::checkAssignment);
}

TEST_F(FlexibleJoints, RecordsAnswerEveryRealAndListUndeclaredNamesLast)
{
    const auto data = Testing::make(registry(), "Robotics::Joints::FlexibleJointData");
    const auto names = test::entryNames(*data);
    // Ten hinge entries and six of the flexible record. The assertion also keeps the loops from
    // passing on an empty listing.
    ASSERT_EQ(names.size(), 16u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Every field gets its own index as a Real, and all writes finish before the first read.
        // If the names at 3 and 7 shared storage, reading name 3 would give 7.0 and fail; reading
        // back straight after each write would miss that.
        data->setDynamic(names[i], Any(double(i)));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(data->getDynamic(names[i]), Any(double(i))) << names[i];
    }

    const auto hinge = Testing::make(registry(), "Robotics::Joints::HingeJointData");
    hinge->setDynamic("stiffness_around_main", Any(3.0));
    // The baseline comes from a second, untouched record made after the assignment. Were the
    // undeclared name added to the class instead of the one instance, it would already be in this
    // list and the comparison would fail.
    auto expected =
        test::entryNames(*Testing::make(registry(), "Robotics::Joints::HingeJointData"));
    // Appended, not sorted in: alphabetical order would put it between stiffness_around_cross and
    // stiffness_around_normal.
    expected.push_back("stiffness_around_main");
    EXPECT_EQ(test::entryNames(*hinge), expected);
    EXPECT_EQ(hinge->getDynamic("stiffness_around_main"), Any(3.0));
}

// A flexible torque joint whose trait accessor answers a drive train of its own choosing: the
// field operations must read the field through the accessor.
class OverridingJoint : public FlexibleTorqueJoint {
public:
    // Ignores whatever was assigned to the field, so the assigned train and the answered one
    // differ and a test can tell which of them was read.
    std::shared_ptr<FlexibleJointDriveTrain> drive_train() const override { return m_answer; }
    std::shared_ptr<FlexibleJointDriveTrain> m_answer = std::make_shared<FlexibleJointDriveTrain>();
};

TEST_F(FlexibleJoints, TheDriveTrainIsReadThroughTheTraitAccessor)
{
    for (const char* key : {"Robotics::Joints::FlexibleTorqueJoint",
                            "Robotics::Joints::FlexibleAngularVelocityJoint"}) {
        SCOPED_TRACE(key);
        const auto joint = Testing::make(registry(), key);
        // A cast across the hierarchy from the object to its trait part. It shares ownership with
        // the joint and gives null if the class lacks the trait, hence the assertion before use.
        const auto trait = std::dynamic_pointer_cast<FlexibleJointTrait>(joint);
        ASSERT_NE(trait, nullptr);
        const auto train = std::make_shared<FlexibleJointDriveTrain>();
        joint->setDynamic("drive_train", Any(train));
        EXPECT_EQ(trait->drive_train(), train);
        // No trait name in the type names, and no factory under the trait's name.
        for (const auto& name : joint->getTypeNames()) {
            EXPECT_EQ(name.find("Trait"), std::string::npos) << name;
        }
    }
    EXPECT_EQ(registry().findTypeFactory("Robotics::Joints::FlexibleJointTrait"), nullptr);

    OverridingJoint joint;
    // The assigned train is a different object from m_answer. Reading the stored member directly
    // would return this one, so the comparisons below hold only if lookup, object listing and
    // entry listing all call the virtual accessor.
    joint.setDynamic("drive_train", Any(std::make_shared<FlexibleJointDriveTrain>()));
    EXPECT_EQ(joint.getDynamic("drive_train"), Any(joint.m_answer));
    const auto objects = test::objectFields(joint);
    // The size is asserted first because indexing a shorter vector would be undefined behaviour.
    // Index 1 is drive_train, right after actuator.
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(objects[1], joint.m_answer);
    std::vector<std::pair<std::string, Any>> entries;
    joint.extractEntriesTo(entries);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[1], std::make_pair(std::string("drive_train"), Any(joint.m_answer)));
}

// The owning pointer has the trait's type, so deletion relies on the trait having a virtual
// destructor. Reference counts show whether both sides of the joint were destroyed.
TEST_F(FlexibleJoints, DestroyingAJointThroughItsTraitPartFreesTheWholeJoint)
{
    // The return type is spelled out because the two branches return pointers to different
    // classes, which a lambda could not deduce. The caller takes ownership of the raw pointer.
    const auto make = [](const char* which) -> FlexibleJointTrait* {
        // Compared as a string, since comparing two char pointers would compare addresses and not
        // text.
        if (std::string(which) == "torque") {
            return new FlexibleTorqueJoint();
        }
        return new FlexibleAngularVelocityJoint();
    };
    for (const char* which : {"torque", "velocity"}) {
        SCOPED_TRACE(which);
        const auto train = std::make_shared<FlexibleJointDriveTrain>();
        const auto mate = std::make_shared<Physics3D::Interactions::Hinge>();
        std::unique_ptr<FlexibleJointTrait> part(make(which));
        // The trait offers no field access by name here, so the test crosses over to the Object
        // side. The reference form throws std::bad_cast on failure. It refers into the joint and
        // must not be used after the reset below.
        auto& joint = dynamic_cast<Core::Object&>(*part);
        joint.setDynamic("drive_train", Any(train));
        joint.setDynamic("mate", Any(mate));
        joint.setDynamic("links", Any(std::vector<Any>{Any(std::make_shared<Links::RigidLink>())}));
        // One reference is the local variable, the other the joint's field; the temporary Any is
        // gone by the end of its statement. This proves the joint really held the train, so the
        // later drop to 1 means something.
        EXPECT_EQ(train.use_count(), 2);
        part.reset();
        // The trait part's field and the hinge joint's fields are both released.
        EXPECT_EQ(train.use_count(), 1);
        // mate belongs to the hinge side. If only the trait part were destroyed, this count would
        // stay at 2.
        EXPECT_EQ(mate.use_count(), 1);
    }
}

} // namespace
} // namespace velmora::Robotics::Joints
