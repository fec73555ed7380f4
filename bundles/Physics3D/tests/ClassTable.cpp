/*
 * Supplies a table of class names with the entries expected of each, written as compact strings
 * and expanded on request. Each row pairs a key with space-separated names, where a leading ~
 * marks an entry that is not counted as an object field. Part of the table is written out by hand
 * and part is generated from the joint kinds. Readers take the rows from allRows or
 * orientedFrictionTraitRows, then pass each to entriesOf for every name or to objectFieldsOf for
 * the unmarked ones.
 */
#include "ClassTable.h"

#include <sstream>

namespace velmora::Physics3D::Testing {

namespace {

// Splits on any run of whitespace and keeps the order. Empty text gives an empty list, which is
// how rows without entries work, and no word is ever empty, so callers may look at its first
// character.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

// The shared lists below are joined into rows as plain text. Names stand in byte order with the ~
// ignored, so '_' comes before letters: enable_snap precedes enabled. They are built during static
// initialisation, so the row functions must not be called from another file's static initialiser
// that may run earlier.
const std::string input = "~reference_id source ~type";
const std::string output = "~enabled source ~type";
// The same as the plain output list with relative_to added in its sorted place.
const std::string connectorOutput = "~enabled relative_to source ~type";
const std::string connector = "main_axis normal position";
// Adjacent literals are joined without a separator, so a piece that continues on the next line
// must end in a space; without it two names would merge into one.
const std::string geometry = "~enable_collisions ~include_in_mass_properties local_transform "
                             "material";
// Used as it stands only by joint classes that add nothing. Cylindrical, Hinge and Prismatic spell
// out their own lists, because their extra names fall between these.
const std::string mate = "~charges clearance dissipation enable_interaction_input ~enable_snap "
                         "~enabled flexibility interaction_enabled_output toughness";
// Shared by the general range and RotationalRange; LinearRange has two more outputs in the middle
// of the list and is written in full.
const std::string range = "~charges dissipation enable_interaction_input ~enabled ~end "
                          "flexibility interaction_enabled_output ~max_effort ~min_effort ~start";
const std::string surfaceContact = "adhesion clearance dissipation ~enabled friction material_1 "
                                   "material_2 normal_flexibility ~normal_restitution "
                                   "~tangential_restitution";

// Builds a new vector on each call, so callers may change or move from the rows freely.
std::vector<ClassRow> fixedRows()
{
    // A shared list is extended only where the extra names sort before or after all of it, as with
    // geometry + " size". Capsule and Cylinder repeat the geometry names because ~height belongs
    // between ~enable_collisions and ~include_in_mass_properties. A new row should follow the same
    // rule to keep its names in order.
    return {
        {"Physics3D::Bodies::Body", "inertia kinematics"},
        {"Physics3D::Bodies::RigidBody",
         "angular_velocity_world_input angular_velocity_world_output inertia ~is_dynamic "
         "kinematics linear_velocity_world_input linear_velocity_world_output position_output "
         "rpy_output"},
        {"Physics3D::Bodies::Inertia", "~mass tensor"},
        {"Physics3D::Bodies::Kinematics", "local_transform"},
        {"Physics3D::Bodies::RigidBodyKinematics",
         "initial_local_angular_velocity initial_local_linear_velocity local_cm_transform "
         "local_transform"},
        {"Physics3D::Charges::MateConnector", connector},
        {"Physics3D::Charges::AdaptiveMateConnector", connector},
        {"Physics3D::Charges::World", connector},
        {"Physics3D::Charges::RedirectedMateConnector", connector + " redirected_parent"},
        {"Physics3D::Charges::StructuralPlanarConnector",
         "~angle " + connector + " redirected_parent ~x ~y"},
        {"Physics3D::Charges::ContactGeometry", geometry},
        {"Physics3D::Charges::Box", geometry + " size"},
        {"Physics3D::Charges::Capsule",
         "~enable_collisions ~height ~include_in_mass_properties local_transform material ~radius"},
        {"Physics3D::Charges::Cylinder",
         "~enable_collisions ~height ~include_in_mass_properties local_transform material ~radius"},
        {"Physics3D::Charges::Sphere", geometry + " ~radius"},
        {"Physics3D::Charges::TriMeshGeometry", geometry},
        {"Physics3D::Charges::TriMesh",
         "~enable_collisions ~include_in_mass_properties ~indices local_transform material "
         "~vertices"},
        {"Physics3D::Charges::ConvexMesh", geometry + " ~vertices"},
        {"Physics3D::Charges::ExternalTriMeshGeometry", geometry + " ~path scale"},
        {"Physics3D::Signals::LinearVelocity3DInput", input},
        {"Physics3D::Signals::AngularVelocity3DInput", input},
        {"Physics3D::Signals::Torque3DInput", input},
        {"Physics3D::Signals::LinearVelocity3DOutput", output},
        {"Physics3D::Signals::AngularVelocity3DOutput", output},
        {"Physics3D::Signals::Position3DOutput", output},
        {"Physics3D::Signals::RPYOutput", output},
        {"Physics3D::Signals::Torque3DOutput", output},
        {"Physics3D::Signals::MateConnector::Output", connectorOutput},
        {"Physics3D::Signals::MateConnector::PositionOutput", connectorOutput},
        {"Physics3D::Signals::MateConnector::RPYOutput", connectorOutput},
        {"Physics3D::Signals::MateConnector::Acceleration3DOutput", connectorOutput},
        {"Physics3D::Signals::MateConnector::AngularAcceleration3DOutput", connectorOutput},
        {"Physics3D::Signals::MateConnector::LinearVelocity3DOutput", connectorOutput},
        {"Physics3D::Signals::MateConnector::AngularVelocity3DOutput", connectorOutput},
        {"Physics3D::Interactions::Mate", mate},
        {"Physics3D::Interactions::Ball", mate},
        {"Physics3D::Interactions::Lock", mate},
        {"Physics3D::Interactions::Cylindrical",
         "~charges clearance dissipation enable_interaction_input ~enable_snap ~enabled "
         "flexibility friction_rotational friction_translational ~initial_angle "
         "~initial_position interaction_enabled_output toughness"},
        {"Physics3D::Interactions::Hinge",
         "angle_output angular_velocity_output ~charges clearance dissipation "
         "enable_interaction_input ~enable_snap ~enabled flexibility friction ~initial_angle "
         "interaction_enabled_output toughness"},
        {"Physics3D::Interactions::Prismatic",
         "~charges clearance dissipation enable_interaction_input ~enable_snap ~enabled "
         "flexibility friction ~initial_position interaction_enabled_output position_output "
         "toughness velocity_output"},
        {"Physics3D::Interactions::SurfaceContact::PatchElasticityDryFrictionModel",
         surfaceContact},
        {"Physics3D::Interactions::SurfaceContact::PointwiseElasticityDryFrictionModel",
         surfaceContact},
        {"Physics3D::Interactions::RangeInteraction1DOF", range},
        {"Physics3D::Interactions::RotationalRange", range},
        {"Physics3D::Interactions::LinearRange",
         "~charges dissipation enable_interaction_input ~enabled ~end flexibility force_output "
         "interaction_enabled_output ~max_effort ~min_effort position_output ~start"},
        {"Physics3D::Interactions::SpringInteraction1DOF",
         "~charges dissipation enable_interaction_input ~enabled flexibility "
         "interaction_enabled_output ~max_effort ~min_effort"},
        {"Physics3D::Interactions::LinearSpring",
         "~charges dissipation enable_interaction_input ~enabled flexibility force_output "
         "interaction_enabled_output ~max_effort ~min_effort ~position target_position_input "
         "target_position_output"},
        {"Physics3D::Interactions::TorsionSpring",
         "~angle ~charges dissipation enable_interaction_input ~enabled flexibility "
         "interaction_enabled_output ~max_effort ~min_effort target_angle_input "
         "target_angle_output torque_output"},
        {"Physics3D::Interactions::VelocityMotor",
         "~charges enable_interaction_input ~enabled ~gain interaction_enabled_output "
         "~max_effort ~min_effort ~target_speed ~zero_speed_as_spring "
         "zero_speed_spring_dissipation zero_speed_spring_flexibility"},
        {"Physics3D::Interactions::LinearVelocityMotor",
         "~charges enable_interaction_input ~enabled force_output ~gain "
         "interaction_enabled_output ~max_effort ~min_effort target_linear_velocity_input "
         "target_linear_velocity_output ~target_speed ~zero_speed_as_spring "
         "zero_speed_spring_dissipation zero_speed_spring_flexibility"},
        {"Physics3D::Interactions::RotationalVelocityMotor",
         "~charges enable_interaction_input ~enabled ~gain interaction_enabled_output "
         "~max_effort ~min_effort target_angular_velocity_input target_angular_velocity_output "
         "~target_speed torque_output ~zero_speed_as_spring zero_speed_spring_dissipation "
         "zero_speed_spring_flexibility"},
        {"Physics3D::Interactions::ForceMotor",
         "~charges ~default_force enable_interaction_input ~enabled force_input force_output "
         "interaction_enabled_output ~max_effort ~min_effort"},
        {"Physics3D::Interactions::TorqueMotor",
         "~charges ~default_torque enable_interaction_input ~enabled interaction_enabled_output "
         "~max_effort ~min_effort torque_input torque_output"},
        {"Physics3D::System", "~kinematically_controlled local_transform reference_body"},
        {"Physics3D::StructuralComponent",
         "~kinematically_controlled local_transform reference_body"},
        {"Physics3D::StructuralPlane", "~kinematically_controlled local_transform reference_body"},
    };
}

// The degrees of freedom each joint kind locks, in listing order.
struct JointKind {
    // Spliced into the middle of class names, so it must match their spelling exactly.
    std::string name;
    // Used for the dissipation, flexibility and toughness rows. Directions the joint leaves free
    // are absent: Hinge has no around_main, and Cylindrical has neither along_main nor
    // around_main.
    std::string axes;
    // Used for the clearance row alone. A single around_all_axes replaces the separate around_
    // names, and Ball, which locks no rotation, has none.
    std::string clearanceAxes;
};

// Adding a kind here adds seven rows to the generated table, one for each push_back in
// jointModelRows.
const std::vector<JointKind> jointKinds = {
    {"Ball", "along_cross along_main along_normal", "along_cross along_main along_normal"},
    {"Cylindrical", "along_cross along_normal around_cross around_normal",
     "along_cross along_normal around_all_axes"},
    {"Hinge", "along_cross along_main along_normal around_cross around_normal",
     "along_cross along_main along_normal around_all_axes"},
    {"Lock", "along_cross along_main along_normal around_cross around_main around_normal",
     "along_cross along_main along_normal around_all_axes"},
    {"Prismatic", "along_cross along_normal around_cross around_main around_normal",
     "along_cross along_normal around_all_axes"},
};

// Yields 39 rows: four general defaults without entries, then seven for each of the five joint
// kinds.
std::vector<ClassRow> jointModelRows()
{
    const std::string prefix = "Physics3D::Interactions::";
    std::vector<ClassRow> rows = {
        {prefix + "Clearance::DefaultMateClearance", ""},
        {prefix + "Dissipation::DefaultMateDissipation", ""},
        {prefix + "Flexibility::DefaultMateFlexibility", ""},
        {prefix + "Toughness::DefaultMateToughness", ""},
    };
    for (const auto& kind : jointKinds) {
        const auto& k = kind.name;
        rows.push_back({prefix + "Clearance::Constant" + k + "Clearance", kind.clearanceAxes});
        rows.push_back({prefix + "Dissipation::Default" + k + "Dissipation", kind.axes});
        // The extra name can simply be appended, since default_ sorts after along_ and around_.
        // For Hinge this gives the key
        // Physics3D::Interactions::Dissipation::HingeMechanicalDamping with five axes and
        // default_damping. The mark keeps default_damping out of objectFieldsOf, as it does
        // default_stiffness and default_limit below.
        rows.push_back(
            {prefix + "Dissipation::" + k + "MechanicalDamping", kind.axes + " ~default_damping"});
        rows.push_back({prefix + "Flexibility::Default" + k + "Flexibility", kind.axes});
        rows.push_back({prefix + "Flexibility::LinearElastic" + k + "Flexibility",
                        kind.axes + " ~default_stiffness"});
        rows.push_back({prefix + "Toughness::Default" + k + "Toughness", kind.axes});
        rows.push_back(
            {prefix + "Toughness::" + k + "ThresholdFracture", kind.axes + " ~default_limit"});
    }
    return rows;
}

} // namespace

// Lists every entry with its mark removed: "~mass tensor" becomes mass and tensor.
std::vector<std::string> entriesOf(const ClassRow& row)
{
    auto names = words(row.entries);
    for (auto& name : names) {
        // Only one leading mark is removed, and the names are edited in place, so their order is
        // that of the row.
        if (name.front() == '~') {
            name.erase(0, 1);
        }
    }
    return names;
}

// Leaves marked entries out altogether: "~mass tensor" gives tensor alone, and a row whose entries
// are all marked gives an empty list.
std::vector<std::string> objectFieldsOf(const ClassRow& row)
{
    std::vector<std::string> names;
    for (const auto& name : words(row.entries)) {
        if (name.front() != '~') {
            names.push_back(name);
        }
    }
    return names;
}

// Hand-written rows come first and generated ones after them. The rows of
// orientedFrictionTraitRows are not included, so a caller that wants them must ask for them
// separately.
std::vector<ClassRow> allRows()
{
    auto rows = fixedRows();
    // The temporary vector lives until the loop ends, so its rows can be moved out instead of
    // copied.
    for (auto& row : jointModelRows()) {
        rows.push_back(std::move(row));
    }
    return rows;
}

// Both traits have the same shape and differ in the reference they hold, a body or a geometry.
std::vector<ClassRow> orientedFrictionTraitRows()
{
    const std::string prefix = "Physics3D::Interactions::SurfaceContact::";
    return {
        {prefix + "BodyOrientedFrictionTrait",
         "primary_direction reference_body ~secondary_coefficient"},
        {prefix + "GeometryOrientedFrictionTrait",
         "primary_direction reference_geometry ~secondary_coefficient"},
    };
}

// Turns a C++ style key into a dotted path: Physics3D::Charges::Box becomes Physics3D.Charges.Box.
std::string modelPathOf(const std::string& key)
{
    std::string path;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // At the last character the comparison covers just that one character, so it cannot match
        // and does not read past the end. A single colon is copied unchanged.
        if (key.compare(i, 2, "::") == 0) {
            path += '.';
            // Steps over the second colon of the pair; the loop's own increment passes the first.
            ++i;
        } else {
            path += key[i];
        }
    }
    return path;
}

} // namespace velmora::Physics3D::Testing
