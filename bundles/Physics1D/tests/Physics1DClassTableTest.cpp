// The thirteen Physics1D classes against their table, and what the registration stores.

#include "velmora/BundleRegistry.h"
#include "velmora/ClassTableCheck.h"

#include "velmora/Math/Math.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics1D/Physics1D.h"
#include "velmora/Registry.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora::Physics1D {
namespace {

using Testing::chain;
using Testing::ClassRow;
using Testing::Names;

// Describes the Physics1D classes as data and lets shared Testing helpers compare that description
// with what the registry makes. The name chains and field lists below are combined into one row
// per class by classTable, and keptClass tells which class each object field takes. The same table
// then supplies the keys for the check that registration stores these factories and nothing else.
// The constants build on one another from top to bottom, and objects in one file are initialised
// in that order, so a chain must stay below those it uses.
const Names objectRoot = {"velmora::Core::Object"};
// Root first, the class itself last. LinearBody and RotationalBody each add one name to these
// three.
const Names bodyChain =
    chain(objectRoot, {"velmora::Physics::Bodies::Body", "velmora::Physics1D::Bodies::Body"});
const Names kinematicsChain = chain(
    objectRoot, {"velmora::Physics::Bodies::Kinematics", "velmora::Physics1D::Bodies::Kinematics"});
// The shared base of the linear and rotational connectors, and at the same time the full chain of
// MateConnector.
const Names connectorChain = chain(objectRoot, {"velmora::Physics::Charges::Charge",
                                                "velmora::Physics1D::Charges::MateConnector"});
// Passes through Interaction1DOF, while Mate in the table goes from Interaction straight to its
// own class.
const Names velocityMotor = chain(objectRoot, {"velmora::Physics::Interactions::Interaction",
                                               "velmora::Physics::Interactions::Interaction1DOF",
                                               "velmora::Physics1D::Interactions::VelocityMotor"});
// Common to Mate and both velocity motors. The names are alphabetical, and those the motors add
// sort after them, so the joined lists stay in order too.
const Names interactionEntries = {"charges", "enable_interaction_input", "enabled",
                                  "interaction_enabled_output"};
// The two of the four entries above that hold objects; charges and enabled are left out.
const Names interactionObjects = {"enable_interaction_input", "interaction_enabled_output"};

// Each row gives the factory key, the type name chain, the field names, those of the fields that
// hold objects, and the address of the class's method table. The tables are static members, so the
// addresses stay valid after the rows are returned. A name in the fourth column also needs an
// entry in keptClass.
std::vector<ClassRow> classTable()
{
    return {
        {"Physics1D::Bodies::Body",
         bodyChain,
         {"inertia", "kinematics"},
         {"inertia", "kinematics"},
         &Bodies::Body::s_methods.table},
        {"Physics1D::Bodies::Inertia",
         chain(objectRoot,
               {"velmora::Physics::Bodies::Inertia", "velmora::Physics1D::Bodies::Inertia"}),
         {"inertia"},
         {},
         &Bodies::Inertia::s_methods.table},
        {"Physics1D::Bodies::Kinematics",
         kinematicsChain,
         {"velocity"},
         {},
         &Bodies::Kinematics::s_methods.table},
        {"Physics1D::Bodies::LinearBody",
         chain(bodyChain, {"velmora::Physics1D::Bodies::LinearBody"}),
         {"inertia", "kinematics"},
         {"inertia", "kinematics"},
         &Bodies::LinearBody::s_methods.table},
        {"Physics1D::Bodies::LinearKinematics",
         chain(kinematicsChain, {"velmora::Physics1D::Bodies::LinearKinematics"}),
         {"position", "velocity"},
         {},
         &Bodies::LinearKinematics::s_methods.table},
        {"Physics1D::Bodies::RotationalBody",
         chain(bodyChain, {"velmora::Physics1D::Bodies::RotationalBody"}),
         {"angle_output", "angular_velocity_output", "inertia", "kinematics"},
         {"angle_output", "angular_velocity_output", "inertia", "kinematics"},
         &Bodies::RotationalBody::s_methods.table},
        {"Physics1D::Bodies::RotationalKinematics",
         chain(kinematicsChain, {"velmora::Physics1D::Bodies::RotationalKinematics"}),
         {"angle", "velocity"},
         {},
         &Bodies::RotationalKinematics::s_methods.table},
        {"Physics1D::Charges::LinearConnector",
         chain(connectorChain, {"velmora::Physics1D::Charges::LinearConnector"}),
         {"position", "value"},
         {},
         &Charges::LinearConnector::s_methods.table},
        {"Physics1D::Charges::MateConnector",
         connectorChain,
         {"value"},
         {},
         &Charges::MateConnector::s_methods.table},
        {"Physics1D::Charges::RotationalConnector",
         chain(connectorChain, {"velmora::Physics1D::Charges::RotationalConnector"}),
         {"angle", "value"},
         {},
         &Charges::RotationalConnector::s_methods.table},
        {"Physics1D::Interactions::Mate",
         chain(objectRoot, {"velmora::Physics::Interactions::Interaction",
                            "velmora::Physics1D::Interactions::Mate"}),
         interactionEntries, interactionObjects, &Interactions::Mate::s_methods.table},
        {"Physics1D::Interactions::RotationalVelocityMotor",
         chain(velocityMotor, {"velmora::Physics1D::Interactions::RotationalVelocityMotor"}),
         chain(interactionEntries,
               {"max_effort", "min_effort", "target_angular_velocity_input",
                "target_angular_velocity_output", "target_speed", "torque_output"}),
         chain(interactionObjects, {"target_angular_velocity_input",
                                    "target_angular_velocity_output", "torque_output"}),
         &Interactions::RotationalVelocityMotor::s_methods.table},
        {"Physics1D::Interactions::VelocityMotor", velocityMotor,
         chain(interactionEntries, {"max_effort", "min_effort", "target_speed"}),
         interactionObjects, &Interactions::VelocityMotor::s_methods.table},
    };
}

// A class each object field keeps; a linear body keeps linear kinematics only.
std::string keptClass(const std::string& classKey, const std::string& field)
{
    // The field name alone is the key, because a field takes the same class wherever it occurs,
    // apart from kinematics. Both Body and RotationalBody get RotationalKinematics from here.
    static const std::map<std::string, std::string> kept = {
        {"angle_output", "Physics::Signals::AngleOutput"},
        {"angular_velocity_output", "Physics::Signals::AngularVelocity1DOutput"},
        {"enable_interaction_input", "Physics::Signals::EnableInteractionInput"},
        {"inertia", "Physics1D::Bodies::Inertia"},
        {"interaction_enabled_output", "Physics::Signals::InteractionEnabledOutput"},
        {"kinematics", "Physics1D::Bodies::RotationalKinematics"},
        {"target_angular_velocity_input", "Physics::Signals::AngularVelocity1DInput"},
        {"target_angular_velocity_output", "Physics::Signals::AngularVelocity1DOutput"},
        {"torque_output", "Physics::Signals::Torque1DOutput"},
    };
    // Tested before the map, which would answer RotationalKinematics. For the inertia of a
    // LinearBody the condition is false, and the map gives Physics1D::Bodies::Inertia.
    if (classKey == "Physics1D::Bodies::LinearBody" && field == "kinematics") {
        return "Physics1D::Bodies::LinearKinematics";
    }
    // A field missing from the map makes at throw std::out_of_range, so a new object field cannot
    // go unnoticed.
    return kept.at(field);
}

using Physics1DClasses =
    Testing::BundleRegistry<&registerBundle, &Math::registerBundle, &Physics::registerBundle>;

TEST_F(Physics1DClasses, EveryClassMeetsItsTable)
{
    const auto table = classTable();
    // Checked first, so that a row lost from the table stops the test instead of leaving a class
    // unchecked.
    ASSERT_EQ(table.size(), 13u);
    Testing::checkClassTable(m_registry, table, &keptClass);
}

TEST_F(Physics1DClasses, RegistrationStoresTheThirteenFactoriesAndNothingElse)
{
    expectAddedFactoriesOnly(13);

    // A second registry without Math or Physics, so the keys found in it come from this bundle
    // alone.
    Core::Registry own;
    Testing::checkRegistersOnly(own, &registerBundle, Testing::keysOf(classTable()));
    // Keys are case-sensitive: a small letter in the class name or in the bundle name must find no
    // factory.
    EXPECT_EQ(own.findTypeFactory("Physics1D::Bodies::body"), nullptr);
    EXPECT_EQ(own.findTypeFactory("physics1D::Bodies::Body"), nullptr);
}

} // namespace
} // namespace velmora::Physics1D
