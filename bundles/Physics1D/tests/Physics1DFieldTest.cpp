// Field access of the Physics1D classes: the narrowed bodies' inertia and kinematics, the
// narrowed connector lists of the mate and of the velocity motors, conversions and their errors,
// and names passed on to the dynamic members.

#include "velmora/BundleRegistry.h"
#include "velmora/ClassTableCheck.h"

#include "velmora/Physics/Physics.h"
#include "velmora/Physics1D/Physics1D.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora::Physics1D {
namespace {

using Core::Any;
using Testing::Names;

using Physics1DFields = Testing::BundleRegistry<&registerBundle, &Physics::registerBundle>;

// Each row gives a holder class, a field, the class of the value to set and whether the field is
// expected to keep it. A pair of rows for one field marks the border: Body takes the Physics1D
// Inertia but not the Physics base class it derives from.
TEST_F(Physics1DFields, ObjectFieldsKeepOnlyTheirDeclaredOrNarrowedClass)
{
    const std::vector<Testing::KeepCase> cases = {
        {"Physics1D::Bodies::Body", "inertia", "Physics1D::Bodies::Inertia", true},
        {"Physics1D::Bodies::Body", "inertia", "Physics::Bodies::Inertia", false},
        {"Physics1D::Bodies::Body", "kinematics", "Physics1D::Bodies::Kinematics", true},
        {"Physics1D::Bodies::Body", "kinematics", "Physics1D::Bodies::LinearKinematics", true},
        {"Physics1D::Bodies::Body", "kinematics", "Physics::Bodies::Kinematics", false},
        {"Physics1D::Bodies::LinearBody", "kinematics", "Physics1D::Bodies::LinearKinematics",
         true},
        {"Physics1D::Bodies::LinearBody", "kinematics", "Physics1D::Bodies::RotationalKinematics",
         false},
        {"Physics1D::Bodies::RotationalBody", "kinematics",
         "Physics1D::Bodies::RotationalKinematics", true},
        {"Physics1D::Bodies::RotationalBody", "kinematics", "Physics1D::Bodies::LinearKinematics",
         false},
        {"Physics1D::Bodies::RotationalBody", "kinematics", "Physics1D::Bodies::Kinematics", false},
        {"Physics1D::Bodies::RotationalBody", "inertia", "Physics::Bodies::Inertia", false},
        {"Physics1D::Bodies::RotationalBody", "angle_output", "Physics::Signals::AngleOutput",
         true},
        {"Physics1D::Bodies::RotationalBody", "angle_output",
         "Physics::Signals::AngularVelocity1DOutput", false},
        {"Physics1D::Interactions::RotationalVelocityMotor", "torque_output",
         "Physics::Signals::Torque1DOutput", true},
        {"Physics1D::Interactions::RotationalVelocityMotor", "target_angular_velocity_input",
         "Physics::Signals::AngularVelocity1DOutput", false},
    };
    // The whole table runs against the one registry of the fixture, so a new case needs only a new
    // row.
    Testing::checkEach(m_registry, cases, &Testing::checkKeep);
}

// Narrowing shows in two places: the getter's type on each body class, and the value that is left
// after a set with a class that does not fit.
TEST_F(Physics1DFields, TypedGettersOfTheBodiesReadTheInheritedMembersNarrowed)
{
    Bodies::RotationalBody body;
    const auto rotational = std::make_shared<Bodies::RotationalKinematics>();
    const auto inertia = std::make_shared<Bodies::Inertia>();
    body.setDynamic("kinematics", Any(rotational));
    body.setDynamic("inertia", Any(inertia));
    // The same pointer must come back through the body's own getter and through both base class
    // views, since the member exists once and is only read under different types.
    EXPECT_EQ(body.kinematics(), rotational);
    EXPECT_EQ(static_cast<Bodies::Body&>(body).kinematics(), rotational);
    EXPECT_EQ(static_cast<Physics::Bodies::Body&>(body).kinematics(), rotational);
    EXPECT_EQ(body.inertia(), inertia);

    // A class that does not fit raises nothing here. It replaces the rotational kinematics with an
    // empty field, so the old value is gone as well.
    body.setDynamic("kinematics", Any(std::make_shared<Bodies::LinearKinematics>()));
    EXPECT_EQ(body.kinematics(), nullptr);
    EXPECT_EQ(static_cast<Bodies::Body&>(body).kinematics(), nullptr);
    // Seen dynamically, the emptied field is Undefined rather than an Any that holds a null
    // object.
    EXPECT_TRUE(body.getDynamic("kinematics").isUndefined());

    Bodies::LinearBody linear;
    const auto linearKinematics = std::make_shared<Bodies::LinearKinematics>();
    linear.setDynamic("kinematics", Any(linearKinematics));
    EXPECT_EQ(linear.kinematics(), linearKinematics);
}

// Mate and VelocityMotor narrow the interaction's charges alike.
TEST_F(Physics1DFields, ChargesKeepOneEntryPerElementNarrowedToTheConnector)
{
    // The rotational motor is in the list too, because it reaches the connector list only through
    // its base VelocityMotor.
    for (const auto& key :
         {"Physics1D::Interactions::Mate", "Physics1D::Interactions::VelocityMotor",
          "Physics1D::Interactions::RotationalVelocityMotor"}) {
        SCOPED_TRACE(key);
        const auto object = create(key);
        const auto rotational = std::make_shared<Charges::RotationalConnector>();
        const auto linear = std::make_shared<Charges::LinearConnector>();
        // A plain charge is an object but no mate connector, so it passes the conversion to an
        // object and fails only the narrowing.
        const auto otherCharge = create("Physics::Charges::Charge");
        // The misfit leaves a null in its place instead of being dropped: three values in, three
        // entries out, and the linear connector stays at index 2.
        const std::vector<std::shared_ptr<Charges::MateConnector>> expected = {rotational, nullptr,
                                                                               linear};
        object->setDynamic("charges",
                           Any(std::vector<Any>{Any(rotational), Any(otherCharge), Any(linear)}));
        EXPECT_EQ(object->getDynamic("charges"),
                  Any(std::vector<Any>{Any(rotational), Any::Undefined, Any(linear)}));
        // The connectors are no object fields.
        EXPECT_THAT(Testing::objectFields(*object), ::testing::Each(nullptr));
        if (const auto mate = std::dynamic_pointer_cast<Interactions::Mate>(object)) {
            EXPECT_EQ(mate->charges(), expected);
        } else {
            // This branch serves both motor keys, as the rotational motor also casts to
            // VelocityMotor.
            const auto motor = std::dynamic_pointer_cast<Interactions::VelocityMotor>(object);
            ASSERT_NE(motor, nullptr);
            EXPECT_EQ(motor->charges(), expected);
            // The general interaction view must agree on the length, counting the gap as an entry.
            EXPECT_EQ(static_cast<Physics::Interactions::Interaction&>(*motor).charges().size(),
                      3u);
        }

        // A set replaces the list and does not merge into it: the three entries from before shrink
        // to one.
        object->setDynamic("charges", Any(std::vector<Any>{Any(linear)}));
        EXPECT_EQ(object->getDynamic("charges"), Any(std::vector<Any>{Any(linear)}));

        // Elements are converted in order, and a number is no object at all, so it raises where
        // the plain charge only left a gap.
        EXPECT_EQ(
            Testing::raisedBy([&] {
                object->setDynamic("charges", Any(std::vector<Any>{Any(rotational), Any(1.0)}));
            }),
            "Any does not represent an Object");
        // What was converted before the error stays: the rotational connector is in, the linear
        // one of the previous list is gone.
        EXPECT_EQ(object->getDynamic("charges"), Any(std::vector<Any>{Any(rotational)}));
        // Even a valid connector raises when it is not wrapped in an array.
        EXPECT_EQ(Testing::raisedBy([&] { object->setDynamic("charges", Any(rotational)); }),
                  "Any does not represent an Array");
        // The old entry has been cleared by the time the error is raised, so a failed set leaves
        // an empty list. Scalar and object fields behave differently, as the next test shows.
        EXPECT_EQ(object->getDynamic("charges"), Any(std::vector<Any>{}));
    }
}

// Each row holds a value the field accepts, then one of the wrong kind and the message expected
// for it.
TEST_F(Physics1DFields, AValueOfTheWrongKindRaisesAndLeavesTheFieldAlone)
{
    const auto output = create("Physics::Signals::AngleOutput");
    // An empty Any counts as a wrong kind for target_speed; it does not reset the number.
    const std::vector<Testing::WrongKindCase> cases = {
        {"Physics1D::Bodies::Inertia", "inertia", Any(2.0), Any("heavy"),
         "Any does not represent a Real"},
        {"Physics1D::Charges::RotationalConnector", "angle", Any(0.5), Any(true),
         "Any does not represent a Real"},
        {"Physics1D::Interactions::VelocityMotor", "target_speed", Any(3.0), Any(),
         "Any does not represent a Real"},
        {"Physics1D::Bodies::RotationalBody", "angle_output", Any(output), Any(1.0),
         "Any does not represent an Object"},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkWrongKind);
}

TEST_F(Physics1DFields, IntsAreReadAsRealsAndUnknownNamesBecomeDynamicMembers)
{
    Charges::LinearConnector connector;
    connector.setDynamic("value", Any(std::int64_t{2}));
    connector.setDynamic("position", Any(std::int64_t{-3}));
    connector.setDynamic("velocity", Any(4.5));
    // Names are case sensitive, so this adds a member beside the field "value", which still reads
    // 2.0 below.
    connector.setDynamic("Value", Any(7.0));
    EXPECT_EQ(connector.value(), 2.0);
    EXPECT_EQ(connector.position(), -3.0);
    EXPECT_EQ(connector.getDynamic("velocity"), Any(4.5));
    const auto names = Testing::entryNames(connector);
    ASSERT_EQ(names.size(), 4u);
    // Declared fields come first and in a fixed order, here not the order in which they were set.
    EXPECT_EQ(Names(names.begin(), names.begin() + 2), (Names{"position", "value"}));
    // The dynamic members follow in no promised order, so they are compared as a set.
    EXPECT_THAT(Names(names.begin() + 2, names.end()),
                ::testing::UnorderedElementsAre("velocity", "Value"));
    EXPECT_EQ(connector.getDynamic("Value"), Any(7.0));

    // Here "velocity" is a typed field, unlike on the connector above, so the Int goes through the
    // conversion to a Real.
    Bodies::LinearKinematics kinematics;
    kinematics.setDynamic("velocity", Any(std::int64_t{5}));
    EXPECT_EQ(kinematics.velocity(), 5.0);
    EXPECT_EQ(kinematics.getDynamic("velocity"), Any(5.0));
}

} // namespace
} // namespace velmora::Physics1D
