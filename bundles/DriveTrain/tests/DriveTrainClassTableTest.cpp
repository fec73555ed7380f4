// The 25 DriveTrain classes against their table, and what the registration stores.

#include "velmora/BundleRegistry.h"
#include "velmora/ClassTableCheck.h"

#include "velmora/DriveTrain/DriveTrain.h"
#include "velmora/Math/Math.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics1D/Physics1D.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/Registry.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora::DriveTrain {
namespace {

using Testing::chain;
using Testing::ClassRow;
using Testing::Names;

// Start of the type-name chains, which run from the base to the most derived class. The constants
// below build on one another, and namespace-scope objects of one source file are initialised in
// the order of their definition, so objectRoot has to stay above those that use it.
const Names objectRoot = {"velmora::Core::Object"};
// Shared prefix for the clutches, gears, gear box, differentials and torque converter, whose rows
// append only their DriveTrain classes.
const Names mate = chain(objectRoot, {"velmora::Physics::Interactions::Interaction",
                                      "velmora::Physics1D::Interactions::Mate"});
// Prefix for the combustion engine and the torque motor, which derive from the
// one-degree-of-freedom interaction and not from the mate.
const Names interaction1DOF =
    chain(objectRoot, {"velmora::Physics::Interactions::Interaction",
                       "velmora::Physics::Interactions::Interaction1DOF"});
// Prefixes for the signal rows. Most of those add a typed signal such as DurationInput before the
// DriveTrain class, while the pump and turbine torque outputs follow directly on Output.
const Names input = chain(objectRoot, {"velmora::Physics::Signals::Input"});
const Names output = chain(objectRoot, {"velmora::Physics::Signals::Output"});
const Names mateEntries = {"charges", "enable_interaction_input", "enabled",
                           "interaction_enabled_output"};

// Builds numbered field names, counting from 1 up to and including count: "factor_pair" with 5
// gives factor_pair1 to factor_pair5, and a count of 0 gives an empty list. With these counts the
// result is also in alphabetical order, like the hand-written lists around it; from 10 on it would
// not be, as "mult_pair10" sorts before "mult_pair2".
Names factorAndMultPairs(const std::string& kind, int count)
{
    Names names;
    for (int i = 1; i <= count; ++i) {
        names.push_back(kind + std::to_string(i));
    }
    return names;
}

// Each row gives the registry key, the chain of type names, the names of all fields, the names of
// those that hold a single object, and the address of the class's method table. Keys leave out the
// "velmora::" that the type names carry. Lists of objects such as charges appear among the fields
// but not among the object fields. The result is built anew on each call, so callers may keep or
// change their copy.
std::vector<ClassRow> classTable()
{
    // Both actuator fields hold objects, so the three actuator rows use this one list for all
    // fields and for object fields alike.
    const Names actuatorEntries = {"connector_1d", "mate_3d"};
    // Serves the plain gear row. The flexible and viscous gears have dissipation, and the flexible
    // one also flexibility, which fall in the middle of the order, so their rows spell out the
    // whole list.
    const Names gearEntries = {"charges",      "enable_interaction_input",
                               "enabled",      "interaction_enabled_output",
                               "ratio",        "ratio_input",
                               "ratio_output", "torque_output"};
    // The eight gear fields without charges, enabled and ratio, which hold a list or plain values;
    // five remain.
    const Names gearObjects = {"enable_interaction_input", "interaction_enabled_output",
                               "ratio_input", "ratio_output", "torque_output"};
    // Eleven fields. The automatic clutch derives from this class and its row repeats them among
    // its twenty, adding nine of its own for engaging and for the two durations. A field added to
    // the manual clutch therefore has to be entered in both rows.
    const Names manualClutchEntries = {"charges",
                                       "enable_interaction_input",
                                       "enabled",
                                       "engagement_fraction_input",
                                       "engagement_fraction_output",
                                       "initial_engagement_fraction",
                                       "interaction_enabled_output",
                                       "min_relative_slip_ratio",
                                       "slip_velocity_output",
                                       "torque_capacity",
                                       "torque_output"};
    // Also used by the torque-limited differential, whose row puts breakaway_torque in front; that
    // name sorts before charges, so the combined list of nine stays in order.
    const Names differentialEntries = {
        "charges",         "drive_shaft",     "enable_interaction_input",
        "enabled",         "gear_ratio",      "interaction_enabled_output",
        "left_axle_shaft", "right_axle_shaft"};
    // Without charges, enabled and gear_ratio. The limited-slip row reuses this list unchanged,
    // because the breakaway torque it adds is a number.
    const Names differentialObjects = {"drive_shaft", "enable_interaction_input",
                                       "interaction_enabled_output", "left_axle_shaft",
                                       "right_axle_shaft"};
    // The chains are nested so that the generated names land in their alphabetical place: 4 names,
    // 5 factor pairs, 4 names, 7 multiplier pairs and 4 names, 24 in all. The numbered pairs are
    // fields of their own, separate from the two list fields at the end.
    const Names converterEntries = chain(
        chain(chain({"charges", "diameter", "enable_interaction_input", "enabled"},
                    factorAndMultPairs("factor_pair", 5)),
              {"interaction_enabled_output", "lock_up_input", "lock_up_time", "locked_up_output"}),
        chain(factorAndMultPairs("mult_pair", 7),
              {"oil_density", "slip_velocity_output", "velocity_ratio_geometry_factor_list",
               "velocity_ratio_torque_multiplier_list"}));
    // The 24 fields less seven: charges, the two pair lists, enabled and the three numbers
    // diameter, lock_up_time and oil_density. That leaves 17, of which 12 are the numbered pairs.
    const Names converterObjects =
        chain(chain(chain({"enable_interaction_input"}, factorAndMultPairs("factor_pair", 5)),
                    {"interaction_enabled_output", "lock_up_input", "locked_up_output"}),
              chain(factorAndMultPairs("mult_pair", 7), {"slip_velocity_output"}));

    // Rows follow the alphabetical order of their keys, which makes a missing class easier to
    // spot. Intermediate classes must be listed in a chain too: the automatic clutch passes
    // through ManualClutch, and the shaft through three body classes. A new class needs a row
    // here, the count of 25 raised in the tests below, and an entry in keptClass() for any object
    // field whose name is new.
    return {
        {"DriveTrain::Actuator", chain(objectRoot, {"velmora::DriveTrain::Actuator"}),
         actuatorEntries, actuatorEntries, &Actuator::s_methods.table},
        {"DriveTrain::AutomaticClutch",
         chain(mate, {"velmora::DriveTrain::ManualClutch", "velmora::DriveTrain::AutomaticClutch"}),
         {"charges",
          "disengagement_duration",
          "disengagement_duration_input",
          "disengagement_duration_output",
          "enable_interaction_input",
          "enabled",
          "engage_input",
          "engaged_output",
          "engagement_duration",
          "engagement_duration_input",
          "engagement_duration_output",
          "engagement_fraction_input",
          "engagement_fraction_output",
          "initial_engagement_fraction",
          "initially_engaged",
          "interaction_enabled_output",
          "min_relative_slip_ratio",
          "slip_velocity_output",
          "torque_capacity",
          "torque_output"},
         {"disengagement_duration_input", "disengagement_duration_output",
          "enable_interaction_input", "engage_input", "engaged_output", "engagement_duration_input",
          "engagement_duration_output", "engagement_fraction_input", "engagement_fraction_output",
          "interaction_enabled_output", "slip_velocity_output", "torque_output"},
         &AutomaticClutch::s_methods.table},
        {"DriveTrain::CombustionEngine",
         chain(interaction1DOF, {"velmora::DriveTrain::CombustionEngine"}),
         {"charges", "crank_shaft_inertia", "displacement_volume", "enable_interaction_input",
          "enabled", "idle_RPM", "initial_throttle", "interaction_enabled_output", "max_effort",
          "max_power_RPM", "max_torque", "max_torque_RPM", "min_effort", "throttle_input",
          "torque_output"},
         {"enable_interaction_input", "interaction_enabled_output", "throttle_input",
          "torque_output"},
         &CombustionEngine::s_methods.table},
        {"DriveTrain::Differential", chain(mate, {"velmora::DriveTrain::Differential"}),
         differentialEntries, differentialObjects, &Differential::s_methods.table},
        {"DriveTrain::EmpiricalTorqueConverter",
         chain(mate, {"velmora::DriveTrain::EmpiricalTorqueConverter"}), converterEntries,
         converterObjects, &EmpiricalTorqueConverter::s_methods.table},
        {"DriveTrain::FlexibleGear",
         chain(mate, {"velmora::DriveTrain::Gear", "velmora::DriveTrain::FlexibleGear"}),
         {"charges", "dissipation", "enable_interaction_input", "enabled", "flexibility",
          "interaction_enabled_output", "ratio", "ratio_input", "ratio_output", "torque_output"},
         {"dissipation", "enable_interaction_input", "flexibility", "interaction_enabled_output",
          "ratio_input", "ratio_output", "torque_output"},
         &FlexibleGear::s_methods.table},
        {"DriveTrain::Gear", chain(mate, {"velmora::DriveTrain::Gear"}), gearEntries, gearObjects,
         &Gear::s_methods.table},
        {"DriveTrain::GearBox",
         chain(mate, {"velmora::DriveTrain::GearBox"}),
         {"charges", "dissipation", "enable_interaction_input", "enabled", "flexibility",
          "forward_gears", "gear_selection_input", "gear_selection_output", "initial_gear",
          "interaction_enabled_output", "reverse_gears", "torque_output"},
         {"dissipation", "enable_interaction_input", "flexibility", "gear_selection_input",
          "gear_selection_output", "interaction_enabled_output", "torque_output"},
         &GearBox::s_methods.table},
        {"DriveTrain::HingeActuator",
         chain(objectRoot, {"velmora::DriveTrain::Actuator", "velmora::DriveTrain::HingeActuator"}),
         actuatorEntries, actuatorEntries, &HingeActuator::s_methods.table},
        {"DriveTrain::ManualClutch",
         chain(mate, {"velmora::DriveTrain::ManualClutch"}),
         manualClutchEntries,
         {"enable_interaction_input", "engagement_fraction_input", "engagement_fraction_output",
          "interaction_enabled_output", "slip_velocity_output", "torque_output"},
         &ManualClutch::s_methods.table},
        {"DriveTrain::PrismaticActuator",
         chain(objectRoot,
               {"velmora::DriveTrain::Actuator", "velmora::DriveTrain::PrismaticActuator"}),
         actuatorEntries, actuatorEntries, &PrismaticActuator::s_methods.table},
        {"DriveTrain::Shaft",
         chain(objectRoot,
               {"velmora::Physics::Bodies::Body", "velmora::Physics1D::Bodies::Body",
                "velmora::Physics1D::Bodies::RotationalBody", "velmora::DriveTrain::Shaft"}),
         {"angle_output", "angular_velocity_output", "inertia", "input", "kinematics", "output"},
         {"angle_output", "angular_velocity_output", "inertia", "input", "kinematics", "output"},
         &Shaft::s_methods.table},
        {"DriveTrain::Signals::AutomaticClutchDisengagementDurationInput",
         chain(input, {"velmora::Physics::Signals::DurationInput",
                       "velmora::DriveTrain::Signals::AutomaticClutchDisengagementDurationInput"}),
         {"reference_id", "source", "type"},
         {"source"},
         &Signals::AutomaticClutchDisengagementDurationInput::s_methods.table},
        {"DriveTrain::Signals::AutomaticClutchDisengagementDurationOutput",
         chain(output,
               {"velmora::Physics::Signals::DurationOutput",
                "velmora::DriveTrain::Signals::AutomaticClutchDisengagementDurationOutput"}),
         {"enabled", "source", "type"},
         {"source"},
         &Signals::AutomaticClutchDisengagementDurationOutput::s_methods.table},
        {"DriveTrain::Signals::AutomaticClutchEngagementDurationInput",
         chain(input, {"velmora::Physics::Signals::DurationInput",
                       "velmora::DriveTrain::Signals::AutomaticClutchEngagementDurationInput"}),
         {"reference_id", "source", "type"},
         {"source"},
         &Signals::AutomaticClutchEngagementDurationInput::s_methods.table},
        {"DriveTrain::Signals::AutomaticClutchEngagementDurationOutput",
         chain(output, {"velmora::Physics::Signals::DurationOutput",
                        "velmora::DriveTrain::Signals::AutomaticClutchEngagementDurationOutput"}),
         {"enabled", "source", "type"},
         {"source"},
         &Signals::AutomaticClutchEngagementDurationOutput::s_methods.table},
        {"DriveTrain::Signals::TorqueConverterLockUpInput",
         chain(input, {"velmora::Physics::Signals::BoolInput",
                       "velmora::DriveTrain::Signals::TorqueConverterLockUpInput"}),
         {"reference_id", "source", "type"},
         {"source"},
         &Signals::TorqueConverterLockUpInput::s_methods.table},
        {"DriveTrain::Signals::TorqueConverterLockedUpOutput",
         chain(output, {"velmora::Physics::Signals::BoolOutput",
                        "velmora::DriveTrain::Signals::TorqueConverterLockedUpOutput"}),
         {"enabled", "source", "type"},
         {"source"},
         &Signals::TorqueConverterLockedUpOutput::s_methods.table},
        {"DriveTrain::Signals::TorqueConverterPumpTorqueOutput",
         chain(output, {"velmora::DriveTrain::Signals::TorqueConverterPumpTorqueOutput"}),
         {"enabled", "torque_converter", "type"},
         {"torque_converter"},
         &Signals::TorqueConverterPumpTorqueOutput::s_methods.table},
        {"DriveTrain::Signals::TorqueConverterTurbineTorqueOutput",
         chain(output, {"velmora::DriveTrain::Signals::TorqueConverterTurbineTorqueOutput"}),
         {"enabled", "torque_converter", "type"},
         {"torque_converter"},
         &Signals::TorqueConverterTurbineTorqueOutput::s_methods.table},
        {"DriveTrain::TorqueLimitedSlipDifferential",
         chain(mate, {"velmora::DriveTrain::Differential",
                      "velmora::DriveTrain::TorqueLimitedSlipDifferential"}),
         chain({"breakaway_torque"}, differentialEntries), differentialObjects,
         &TorqueLimitedSlipDifferential::s_methods.table},
        {"DriveTrain::TorqueMotor",
         chain(interaction1DOF, {"velmora::DriveTrain::TorqueMotor"}),
         {"charges", "enable_interaction_input", "enabled", "interaction_enabled_output",
          "max_effort", "min_effort", "torque_input", "torque_output"},
         {"enable_interaction_input", "interaction_enabled_output", "torque_input",
          "torque_output"},
         &TorqueMotor::s_methods.table},
        {"DriveTrain::VelocityRatioGeometryFactorPair",
         chain(objectRoot, {"velmora::DriveTrain::VelocityRatioGeometryFactorPair"}),
         {"geometry_factor", "velocity_ratio"},
         {},
         &VelocityRatioGeometryFactorPair::s_methods.table},
        {"DriveTrain::VelocityRatioTorqueMultiplicationPair",
         chain(objectRoot, {"velmora::DriveTrain::VelocityRatioTorqueMultiplicationPair"}),
         {"multiplier", "velocity_ratio"},
         {},
         &VelocityRatioTorqueMultiplicationPair::s_methods.table},
        {"DriveTrain::ViscousGear",
         chain(mate, {"velmora::DriveTrain::Gear", "velmora::DriveTrain::ViscousGear"}),
         {"charges", "dissipation", "enable_interaction_input", "enabled",
          "interaction_enabled_output", "ratio", "ratio_input", "ratio_output", "torque_output"},
         {"dissipation", "enable_interaction_input", "interaction_enabled_output", "ratio_input",
          "ratio_output", "torque_output"},
         &ViscousGear::s_methods.table},
    };
}

// A class each object field keeps. An automatic clutch is the source of every signal here: it
// carries the boolean traits of an interaction and the duration traits.
std::string keptClass(const std::string& classKey, const std::string& field)
{
    // Keyed by field name alone, so one entry answers for all the classes that share the field:
    // torque_output, for example, stands for the engine, the motor, the gears and the clutches at
    // once. This works as long as the class named is acceptable to each of them; a field where
    // that fails needs a branch of its own below. The values are registry keys, many of them from
    // the physics bundles. The map is built on the first call and reused afterwards.
    static const std::map<std::string, std::string> kept = {
        {"angle_output", "Physics::Signals::AngleOutput"},
        {"angular_velocity_output", "Physics::Signals::AngularVelocity1DOutput"},
        {"connector_1d", "Physics1D::Charges::RotationalConnector"},
        {"disengagement_duration_input",
         "DriveTrain::Signals::AutomaticClutchDisengagementDurationInput"},
        {"disengagement_duration_output",
         "DriveTrain::Signals::AutomaticClutchDisengagementDurationOutput"},
        {"dissipation", "Physics::Interactions::Dissipation::ConstantViscousSurfaceFriction"},
        {"drive_shaft", "DriveTrain::Shaft"},
        {"enable_interaction_input", "Physics::Signals::EnableInteractionInput"},
        {"engage_input", "Physics::Signals::EngageInput"},
        {"engaged_output", "Physics::Signals::EngagedOutput"},
        {"engagement_duration_input",
         "DriveTrain::Signals::AutomaticClutchEngagementDurationInput"},
        {"engagement_duration_output",
         "DriveTrain::Signals::AutomaticClutchEngagementDurationOutput"},
        {"engagement_fraction_input", "Physics::Signals::FractionInput"},
        {"engagement_fraction_output", "Physics::Signals::FractionOutput"},
        {"flexibility", "Physics::Interactions::Flexibility::DefaultFlexibility"},
        {"gear_selection_input", "Physics::Signals::IntInput"},
        {"gear_selection_output", "Physics::Signals::IntOutput"},
        {"inertia", "Physics1D::Bodies::Inertia"},
        {"input", "Physics1D::Charges::RotationalConnector"},
        {"interaction_enabled_output", "Physics::Signals::InteractionEnabledOutput"},
        {"kinematics", "Physics1D::Bodies::RotationalKinematics"},
        {"left_axle_shaft", "DriveTrain::Shaft"},
        {"lock_up_input", "DriveTrain::Signals::TorqueConverterLockUpInput"},
        {"locked_up_output", "DriveTrain::Signals::TorqueConverterLockedUpOutput"},
        {"output", "Physics1D::Charges::LinearConnector"},
        {"ratio_input", "Physics::Signals::FractionInput"},
        {"ratio_output", "Physics::Signals::FractionOutput"},
        {"right_axle_shaft", "DriveTrain::Shaft"},
        {"slip_velocity_output", "Physics::Signals::RelativeVelocity1DOutput"},
        {"source", "DriveTrain::AutomaticClutch"},
        {"throttle_input", "Physics::Signals::FractionInput"},
        {"torque_converter", "DriveTrain::EmpiricalTorqueConverter"},
        {"torque_input", "Physics::Signals::Torque1DInput"},
        {"torque_output", "Physics::Signals::Torque1DOutput"},
    };
    // The one field whose answer depends on the class: a prismatic actuator gets a prismatic
    // joint, while the hinge actuator and the base actuator get a hinge.
    if (field == "mate_3d") {
        return classKey == "DriveTrain::PrismaticActuator" ? "Physics3D::Interactions::Prismatic"
                                                           : "Physics3D::Interactions::Hinge";
    }
    // Matches the numbered names by prefix, so factor_pair1 to factor_pair5 need no entries in the
    // map. The list field velocity_ratio_geometry_factor_list does not begin this way and is not
    // caught.
    if (field.starts_with("factor_pair")) {
        return "DriveTrain::VelocityRatioGeometryFactorPair";
    }
    // The same for mult_pair1 to mult_pair7, which hold the other kind of pair.
    if (field.starts_with("mult_pair")) {
        return "DriveTrain::VelocityRatioTorqueMultiplicationPair";
    }
    // at() throws std::out_of_range for a name without an entry, so an object field added to the
    // table but forgotten here fails the test instead of passing with an empty key. The const map
    // would not allow operator[] in any case.
    return kept.at(field);
}

using DriveTrainClasses =
    Testing::BundleRegistry<&registerBundle, &Math::registerBundle, &Physics::registerBundle,
                            &Physics1D::registerBundle, &Physics3D::registerBundle>;

// Hands the table and keptClass() to the shared checker. The fixture registers the Math and
// physics bundles besides this one, since keptClass() names classes from Physics, Physics1D and
// Physics3D.
TEST_F(DriveTrainClasses, EveryClassMeetsItsTable)
{
    const auto table = classTable();
    // Checked first and fatally, so a row dropped from the table by mistake is noticed; the rows
    // that are left could not reveal it.
    ASSERT_EQ(table.size(), 25u);
    Testing::checkClassTable(m_registry, table, &keptClass);
}

// Looks at the registration from two sides: what it adds to a registry shared with the other
// bundles, and which keys it puts into a registry of its own.
TEST_F(DriveTrainClasses, RegistrationStoresTheTwentyFiveFactoriesAndNothingElse)
{
    expectAddedFactoriesOnly(25);

    // Starts empty and receives this bundle alone, so the keys in it can be held against those of
    // the table without the other bundles' keys getting in between.
    Core::Registry own;
    Testing::checkRegistersOnly(own, &registerBundle, Testing::keysOf(classTable()));
    // Each key differs from a real one in the case of a single letter: GearBox, DriveTrain and
    // Signals. A null result for all three shows that the lookup respects case and reports an
    // unknown key as null.
    EXPECT_EQ(own.findTypeFactory("DriveTrain::Gearbox"), nullptr);
    EXPECT_EQ(own.findTypeFactory("Drivetrain::Gear"), nullptr);
    EXPECT_EQ(own.findTypeFactory("DriveTrain::signals::TorqueConverterLockUpInput"), nullptr);
}

// A free function, so that its address can serve as the factory and be compared afterwards. It
// returns the gear as a base object pointer, the form in which the registry's factories hand out
// their objects.
std::shared_ptr<Core::Object> makeGear()
{
    return std::make_shared<Gear>();
}

// Registers twice under a key that is already taken, first with a foreign factory and then with
// the bundle's own, and expects the latest registration to win both times.
TEST_F(DriveTrainClasses, ALaterFactoryReplacesTheEarlierUnderTheSameKey)
{
    // The factory makes a Gear under the key of Shaft, so the type name of the created object
    // reveals which factory is in place.
    registerTypeFactory(m_registry, "DriveTrain::Shaft", &makeGear);
    EXPECT_EQ(m_registry.findTypeFactory("DriveTrain::Shaft"), &makeGear);
    // Calls the factory found, so the replacement is proved by the object it makes as well as by
    // the stored address.
    EXPECT_EQ(m_registry.findTypeFactory("DriveTrain::Shaft")()->getTypeNames().back(),
              "velmora::DriveTrain::Gear");
    // Still the earlier count plus 25 and not 26: the replacement takes over the existing key and
    // adds no second entry.
    EXPECT_EQ(m_registry.getTypeFactoryCount(), m_before[0] + 25);
    // Registering the whole bundle again puts its own Shaft factory back, so the rule holds for
    // registerBundle() as well as for a single registration, and repeating it on the same registry
    // is allowed.
    registerBundle(m_registry);
    EXPECT_EQ(m_registry.findTypeFactory("DriveTrain::Shaft")()->getTypeNames().back(),
              "velmora::DriveTrain::Shaft");
}

} // namespace
} // namespace velmora::DriveTrain
