// Which objects the sources of the signals take: for each input and output whose source a
// Physics3D class may stand behind, every one of the bundle's 95 classes is tried, and exactly
// the classes that declare or inherit the required trait (or are of the required class) are
// kept; every other class leaves the source empty.

#include "ClassTable.h"
#include "Physics3DTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::Physics3D {
namespace {

using Core::Any;
using Testing::allRows;
using Testing::BundleContext;

// One expectation of the test: assigning an object to `field` of a new `signal` keeps it only when
// the object's class key is in `accepted`. Keys are written in full, as in the class table, and an
// empty set says that no class at all may be kept.
struct SourceRow {
    std::string signal;
    std::string field;
    std::set<std::string> accepted;
};

// Stands on its own for the MateConnector signals, as source and as `relative_to`, and is widened
// by the rigid body for the two velocity outputs that take either.
const std::set<std::string> connectors = {
    "Physics3D::Charges::MateConnector",
    "Physics3D::Charges::AdaptiveMateConnector",
    "Physics3D::Charges::World",
    "Physics3D::Charges::RedirectedMateConnector",
    "Physics3D::Charges::StructuralPlanarConnector",
};

// The set comes in by value, so widening `connectors` leaves the shared constant unchanged;
// `withRigidBody({})` gives the rigid body alone.
std::set<std::string> withRigidBody(std::set<std::string> keys)
{
    keys.insert("Physics3D::Bodies::RigidBody");
    return keys;
}

// Completes short names to full class keys, so "Hinge" becomes "Physics3D::Interactions::Hinge".
std::set<std::string> interactions(std::initializer_list<const char*> names)
{
    std::set<std::string> keys;
    for (const char* name : names) {
        keys.insert(std::string("Physics3D::Interactions::") + name);
    }
    return keys;
}

const std::set<std::string> everyInteraction =
    interactions({"Mate", "Ball", "Cylindrical", "Hinge", "Lock", "Prismatic",
                  "RangeInteraction1DOF", "LinearRange", "RotationalRange", "SpringInteraction1DOF",
                  "LinearSpring", "TorsionSpring", "VelocityMotor", "LinearVelocityMotor",
                  "RotationalVelocityMotor", "ForceMotor", "TorqueMotor"});

// The 24 rows written out differ in what they accept; the loops below add 6 and 10 rows that share
// a set, which makes 40.
std::vector<SourceRow> sourceRows()
{
    // The prefix matters where short names recur: `RPYOutput` directly under Physics3D takes a
    // rigid body, while the one under MateConnector takes connectors.
    const std::string signals3d = "Physics3D::Signals::";
    const std::string connectorSignals = "Physics3D::Signals::MateConnector::";
    const std::string signals = "Physics::Signals::";
    std::vector<SourceRow> rows = {
        {signals3d + "LinearVelocity3DInput", "source", withRigidBody({})},
        {signals3d + "AngularVelocity3DInput", "source", withRigidBody({})},
        {signals3d + "Torque3DInput", "source", {}},
        {signals3d + "LinearVelocity3DOutput", "source", withRigidBody(connectors)},
        {signals3d + "AngularVelocity3DOutput", "source", withRigidBody(connectors)},
        {signals3d + "Position3DOutput", "source", withRigidBody({})},
        {signals3d + "RPYOutput", "source", withRigidBody({})},
        {signals3d + "Torque3DOutput", "source", {}},
        {connectorSignals + "LinearVelocity3DOutput", "source", connectors},
        {connectorSignals + "AngularVelocity3DOutput", "source", connectors},
        {connectorSignals + "LinearVelocity3DOutput", "relative_to", connectors},
        {connectorSignals + "AngularVelocity3DOutput", "relative_to", connectors},
        {signals + "AngleInput", "source", interactions({"TorsionSpring"})},
        {signals + "AngleOutput", "source", interactions({"Hinge", "TorsionSpring"})},
        {signals + "AngularVelocity1DInput", "source", interactions({"RotationalVelocityMotor"})},
        {signals + "AngularVelocity1DOutput", "source",
         interactions({"Hinge", "RotationalVelocityMotor"})},
        {signals + "Force1DInput", "source", interactions({"ForceMotor"})},
        {signals + "Force1DOutput", "source",
         interactions({"ForceMotor", "LinearRange", "LinearSpring", "LinearVelocityMotor"})},
        {signals + "LinearVelocity1DInput", "source", interactions({"LinearVelocityMotor"})},
        {signals + "LinearVelocity1DOutput", "source",
         interactions({"LinearVelocityMotor", "Prismatic"})},
        {signals + "Position1DInput", "source", interactions({"LinearSpring"})},
        {signals + "Position1DOutput", "source",
         interactions({"LinearRange", "LinearSpring", "Prismatic"})},
        {signals + "Torque1DInput", "source", interactions({"TorqueMotor"})},
        {signals + "Torque1DOutput", "source",
         interactions(
             {"RotationalRange", "RotationalVelocityMotor", "TorqueMotor", "TorsionSpring"})},
    };
    // These signals are not bound to one kind of motion, so each of the 17 interactions is a valid
    // source.
    for (const char* name : {"BoolInput", "EnableInteractionInput", "ActivateInput", "EngageInput",
                             "BoolOutput", "InteractionEnabledOutput"}) {
        rows.push_back({signals + name, "source", everyInteraction});
    }
    // Both ends of a relative measurement are connectors, hence two rows for each name.
    for (const char* name : {"Output", "PositionOutput", "RPYOutput", "Acceleration3DOutput",
                             "AngularAcceleration3DOutput"}) {
        rows.push_back({connectorSignals + name, "source", connectors});
        rows.push_back({connectorSignals + name, "relative_to", connectors});
    }
    return rows;
}

// Crosses each row with each class of the table, so a class wrongly kept fails as surely as one
// wrongly refused.
TEST(Physics3DSources, ExactlyTheClassesCarryingTheRequiredTraitAreKept)
{
    BundleContext bundles;
    for (const auto& row : sourceRows()) {
        for (const auto& [key, entries] : allRows()) {
            // Signal and candidate are new for each pair; on a reused signal, an object kept
            // earlier could be mistaken for the result of this assignment.
            const auto signal = bundles.create(row.signal);
            const auto candidate = bundles.create(key);
            signal->setDynamic(row.field, Any(candidate));
            const bool kept = row.accepted.count(key) > 0;
            // A refused object raises nothing: the field just reads as undefined. A kept one must
            // be the candidate assigned.
            EXPECT_EQ(signal->getDynamic(row.field), kept ? Any(candidate) : Any::Undefined)
                << row.signal << "." << row.field << " given " << key;
        }
    }
}

} // namespace
} // namespace velmora::Physics3D
