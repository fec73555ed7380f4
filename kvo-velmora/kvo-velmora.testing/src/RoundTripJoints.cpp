/*
 * Plans the joints of a model and writes them as text, with all choices taken from one shared
 * Draw. planJoints must come first: it fixes each joint's child, parent, kind and connectors, and
 * Connector::frame turns a connector into a placement by which bodies can be aligned. writeJoint
 * later prints a plan, adding optional clearance, flexibility and dissipation, and calls
 * writeControllers once for each free degree of freedom. The draws are made while the text is
 * built, so the order of the statements is part of what a seed means.
 */
#include "RoundTripJoints.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <string_view>

namespace kvovelmora::testing::roundtrip {

namespace {

// Directions list what the joint holds fixed, so a free motion is missing from them: Hinge lacks
// around_main and Cylindrical lacks both main directions. The flags must agree with that, since
// they decide which controllers are written. Ball turns freely but has both flags false, so it
// gets no controllers. Plans keep pointers into this array, which therefore has to outlive them.
const JointKind jointKinds[] = {
    {"Hinge",
     {"along_normal", "along_cross", "along_main", "around_normal", "around_cross"},
     true,
     false},
    {"Prismatic",
     {"along_normal", "along_cross", "around_main", "around_normal", "around_cross"},
     false,
     true},
    {"Cylindrical", {"along_normal", "along_cross", "around_normal", "around_cross"}, true, true},
    {"Ball", {"along_normal", "along_cross", "along_main"}, false, false},
    {"Lock",
     {"along_normal", "along_cross", "along_main", "around_normal", "around_cross", "around_main"},
     false,
     false},
};

// A flexibility drawn for one direction, or an empty text for the kind's default.
std::string flexibility(Draw& draw, const std::string& indent, const char* direction)
{
    // The chances are taken in turn: 40% elastic, then 20% of the remaining 60%, which is 12%,
    // rigid, and 48% left to the default.
    if (draw.chance(40)) {
        return becomes(indent, direction, "Physics.Interactions.Flexibility.LinearElastic",
                       fmt::format("{}    stiffness: {}\n", indent, draw.real(1e3, 1e8)));
    }
    if (draw.chance(20)) {
        return becomes(indent, direction, "Physics.Interactions.Flexibility.Rigid", "");
    }
    return "";
}

std::string dissipation(Draw& draw, const std::string& indent, const char* direction)
{
    // Likewise 35% mechanical damping, then 25% of the remaining 65%, about 16%, relaxation time,
    // and about 49% nothing.
    if (draw.chance(35)) {
        return becomes(indent, direction, "Physics.Interactions.Dissipation.MechanicalDamping",
                       fmt::format("{}    damping_constant: {}\n", indent, draw.real(1, 1000)));
    }
    if (draw.chance(25)) {
        return becomes(indent, direction,
                       "Physics.Interactions.Dissipation.ConstraintRelaxationTimeDamping",
                       fmt::format("{}    relaxation_time: {}\n", indent, draw.real(0.01, 0.5)));
    }
    return "";
}

std::string charges(const JointPlan& joint)
{
    // Both connector names carry the child's number, so a parent with several children keeps them
    // apart: child 2 on parent 0 gives [b2.j2_a, b0.j2_b]. The child comes first in either case.
    return fmt::format("[b{0}.j{0}_a, {1}]", joint.child,
                       joint.parent ? fmt::format("b{}.j{}_b", *joint.parent, joint.child)
                                    : std::string("Physics3D.Charges.World"));
}

std::string efforts(Draw& draw)
{
    if (!draw.chance(60)) {
        return "";
    }
    // The lower limit falls in [-100, -1] and the upper in [1, 100], so the two cannot cross and
    // zero effort is always allowed.
    const double lower = -draw.real(1, 100);
    return fmt::format("        min_effort: {}\n        max_effort: {}\n", lower,
                       draw.real(1, 100));
}

// `name is Physics3D.Interactions.<type>:` acting on the joint's connectors, with the lines
// given.
std::string controller(const std::string& name, const std::string& type, const JointPlan& joint,
                       const std::string& lines)
{
    return fmt::format("    {} is Physics3D.Interactions.{}:\n        charges: {}\n{}", name, type,
                       charges(joint), lines);
}

// A motor, a range and a spring, each or not, on one free degree of freedom of a joint.
void writeControllers(std::string& text, Draw& draw, const JointPlan& joint, bool rotational)
{
    // The suffix keeps the names distinct when a cylindrical joint gets controllers for both of
    // its motions, as in j2_turn_motor and j2_slide_motor.
    const std::string name = fmt::format("j{}_{}", joint.child, rotational ? "turn" : "slide");
    // Drawn once and shared by the velocity motor and the range, which are therefore disabled
    // together; the force or torque motor and the spring do not use it.
    const std::string disabled = draw.chance(15) ? "        enabled: false\n" : "";
    if (draw.chance(60)) {
        std::string lines;
        std::string type;
        if (draw.chance(70)) {
            type = rotational ? "RotationalVelocityMotor" : "LinearVelocityMotor";
            lines = fmt::format("        gain: {}\n", draw.real(1, 1000));
            lines += fmt::format("        target_speed: {}\n", draw.real(-2, 2));
            lines += efforts(draw) + disabled;
            if (draw.chance(30)) {
                lines += "        zero_speed_as_spring: true\n";
                lines += becomes("        ", "zero_speed_spring_flexibility",
                                 "Physics.Interactions.Flexibility.LinearElastic",
                                 fmt::format("            stiffness: {}\n", draw.real(1e3, 1e6)));
                lines +=
                    becomes("        ", "zero_speed_spring_dissipation",
                            "Physics.Interactions.Dissipation.MechanicalDamping",
                            fmt::format("            damping_constant: {}\n", draw.real(1, 100)));
            }
        } else {
            type = rotational ? "TorqueMotor" : "ForceMotor";
            lines = fmt::format("        {}: {}\n", rotational ? "default_torque" : "default_force",
                                draw.real(-50, 50));
            lines += efforts(draw);
        }
        text += controller(name + "_motor", type, joint, lines);
    }
    if (draw.chance(50)) {
        // Start is at most -0.1 and end at least 0.1, so the range is never empty and holds the
        // initial values of up to 0.09 either way that writeJoint may give the joint.
        std::string lines = fmt::format("        start: {}\n", draw.real(-2, -0.1));
        lines += fmt::format("        end: {}\n", draw.real(0.1, 2));
        lines += efforts(draw) + disabled;
        lines += flexibility(draw, "        ", "flexibility");
        lines += dissipation(draw, "        ", "dissipation");
        text += controller(name + "_range", rotational ? "RotationalRange" : "LinearRange", joint,
                           lines);
    }
    if (draw.chance(40)) {
        std::string lines =
            fmt::format("        {}: {}\n", rotational ? "angle" : "position", draw.real(-1, 1));
        lines += efforts(draw);
        lines +=
            becomes("        ", "flexibility", "Physics.Interactions.Flexibility.LinearElastic",
                    fmt::format("            stiffness: {}\n", draw.real(1e2, 1e6)));
        lines += dissipation(draw, "        ", "dissipation");
        text += controller(name + "_spring", rotational ? "TorsionSpring" : "LinearSpring", joint,
                           lines);
    }
}

} // namespace

Placement Connector::frame() const
{
    // Needs a main axis that is not zero and a normal not parallel to it, or the divisions here
    // and below have a zero length; randomConnector sees to both.
    const Vec z = (1 / length(mainAxis)) * mainAxis;
    // Takes away the normal's part along z, so the normal need not be perpendicular: main axis (0,
    // 0, 2) and normal (1, 0, 1) leave (1, 0, 0).
    const Vec across = normal - dot(normal, z) * z;
    const Vec x = (1 / length(across)) * across;
    // In this order the cross product makes the frame right-handed, without which the matrix would
    // not be a rotation.
    const Vec y = cross(z, x);
    // The quaternion of the rotation whose columns are x, y and z.
    const double m[3][3] = {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
    const double trace = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    // Each branch divides by four times one quaternion component, chosen so that it is well away
    // from zero. No turn has trace 3, so s = 4 and w = 1. A half turn about x has diagonal (1, -1,
    // -1) and trace -1; the next branch then gives s = 4 and q = (1, 0, 0, 0), where the first
    // would divide by zero.
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2 * std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]);
        q = {s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        const double s = 2 * std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]);
        q = {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        const double s = 2 * std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]);
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s};
    }
    return {position, q};
}

Connector randomConnector(Draw& draw)
{
    Connector connector{randomVector(draw, -0.5, 0.5), randomVector(draw, -1, 1),
                        randomVector(draw, -1, 1)};
    // Axes too short or too near each other to give a well-defined frame fall back to z and x.
    if (length(connector.mainAxis) < 0.1 || length(connector.normal) < 0.1 ||
        length(cross(connector.mainAxis, connector.normal)) <
            0.1 * length(connector.mainAxis) * length(connector.normal)) {
        // Only the axes are replaced; the drawn position stays.
        connector.mainAxis = {0, 0, 1};
        connector.normal = {1, 0, 0};
    }
    return connector;
}

std::vector<JointPlan> planJoints(Draw& draw, std::size_t bodies)
{
    std::vector<JointPlan> joints;
    for (std::size_t i = 0; i < bodies; ++i) {
        // A body passed over here has no joint of its own, but later bodies may still take it as
        // their parent.
        if (!draw.chance(70)) {
            continue;
        }
        std::optional<std::size_t> parent;
        // The first body has no earlier one to join, and below(0) would take a remainder by zero.
        if (i > 0 && draw.chance(75)) {
            // A parent always has a smaller index than its child, so the joints form no loops and
            // a parent's placement can be known before its child's.
            parent = draw.below(i);
        }
        const JointKind* kind = &draw.pick(jointKinds);
        const Connector onChild = randomConnector(draw);
        // Without a parent the default connector stands for the world's frame: the origin, with
        // main axis z and normal x. It takes no draws.
        joints.push_back({i, parent, kind, onChild, parent ? randomConnector(draw) : Connector{}});
    }
    return joints;
}

void writeJoint(std::string& text, Draw& draw, const JointPlan& joint)
{
    // The inserter refers to the string itself, not to a place in it, so it can be mixed with the
    // appends to text below.
    auto out = std::back_inserter(text);
    const JointKind& kind = *joint.kind;
    fmt::format_to(out, "    j{} is Physics3D.Interactions.{}:\n        charges: {}\n", joint.child,
                   kind.type, charges(joint));
    // Within every range drawn for the joint.
    if (kind.rotates && draw.chance(30)) {
        fmt::format_to(out, "        initial_angle: {}\n", draw.real(-0.09, 0.09));
    }
    if (kind.slides && draw.chance(30)) {
        fmt::format_to(out, "        initial_position: {}\n", draw.real(-0.09, 0.09));
    }
    if (draw.chance(30)) {
        static const char* const solveTypes[] = {"DIRECT", "ITERATIVE", "DIRECT_AND_ITERATIVE"};
        fmt::format_to(out, "        .kvo_solve_type: \"{}\"\n", draw.pick(solveTypes));
    }
    // Play makes a slack joint of every kind but the ball.
    if (std::string_view(kind.type) != "Ball" && draw.chance(15)) {
        std::string play;
        for (const char* direction : {"along_normal", "along_cross", "along_main"}) {
            // A joint that slides along its main axis has no play along it.
            if (std::string_view(direction) != "along_main" || !kind.slides) {
                play +=
                    fmt::format("            {}.distance: {}\n", direction, draw.real(0.001, 0.01));
            }
        }
        play += fmt::format("            around_all_axes.angle: {}\n", draw.real(0.001, 0.05));
        text += becomes(
            "        ", "clearance",
            fmt::format("Physics3D.Interactions.Clearance.Constant{}Clearance", kind.type), play);
    }
    // Both texts are gathered in one pass, so the draws alternate between flexibility and
    // dissipation for each direction. They are kept apart until it is known whether either has
    // lines; an empty one is left out and the joint keeps its default.
    std::string flexibilities;
    std::string dissipations;
    for (const char* direction : kind.directions) {
        flexibilities += flexibility(draw, "            ", direction);
        dissipations += dissipation(draw, "            ", direction);
    }
    if (!flexibilities.empty()) {
        text += becomes(
            "        ", "flexibility",
            fmt::format("Physics3D.Interactions.Flexibility.Default{}Flexibility", kind.type),
            flexibilities);
    }
    if (!dissipations.empty()) {
        text += becomes(
            "        ", "dissipation",
            fmt::format("Physics3D.Interactions.Dissipation.Default{}Dissipation", kind.type),
            dissipations);
    }
    // A cylindrical joint passes both tests and gets two sets of controllers; a ball or a lock
    // gets none.
    if (kind.rotates) {
        writeControllers(text, draw, joint, true);
    }
    if (kind.slides) {
        writeControllers(text, draw, joint, false);
    }
}

} // namespace kvovelmora::testing::roundtrip
