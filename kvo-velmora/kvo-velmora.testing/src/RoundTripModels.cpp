#include "kvovelmora/testing/RoundTripModels.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace kvovelmora::testing {

namespace {

constexpr std::size_t materialCount = 3;
constexpr std::size_t groupCount = 3;

// Draws from a 64-bit Mersenne twister, whose sequence the standard fixes, so that a seed gives
// the same text everywhere (the standard distributions may differ between libraries).
class Draw {
public:
    explicit Draw(std::uint64_t seed)
        : m_engine(seed)
    {}

    // Uniform in [low, high), rounded to three decimals: short text, and nothing tiny but 0.
    double real(double low, double high)
    {
        const double unit = static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
        return std::round((low + (high - low) * unit) * 1000.0) / 1000.0;
    }
    std::size_t below(std::size_t count) { return static_cast<std::size_t>(m_engine() % count); }
    bool chance(unsigned percent) { return m_engine() % 100 < percent; }
    template <typename T, std::size_t N>
    const T& pick(const T (&options)[N])
    {
        return options[below(N)];
    }

private:
    std::mt19937_64 m_engine;
};

std::string vec3(double x, double y, double z)
{
    return fmt::format("Math.Vec3.from_xyz({}, {}, {})", x, y, z);
}

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec operator+(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(double s, const Vec& v)
{
    return {s * v.x, s * v.y, s * v.z};
}
double dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec& v)
{
    return std::sqrt(dot(v, v));
}

struct Quat {
    double x = 0, y = 0, z = 0, w = 1;
};

Quat operator*(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Quat inverse(const Quat& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
Vec rotate(const Quat& q, const Vec& v)
{
    const Vec u{q.x, q.y, q.z};
    const Vec t = 2.0 * cross(u, v);
    return v + q.w * t + cross(u, t);
}

// A frame: a point and a unit rotation; a point p of the frame lies at rotation p + position.
struct Placement {
    Vec position;
    Quat rotation;
};

// a then b: b's frame given in a's.
Placement operator*(const Placement& a, const Placement& b)
{
    return {a.position + rotate(a.rotation, b.position), a.rotation * b.rotation};
}
Placement inverse(const Placement& p)
{
    const Quat turn = inverse(p.rotation);
    return {rotate(turn, -1.0 * p.position), turn};
}

Vec randomVector(Draw& draw, double low, double high)
{
    const std::array<double, 3> v{draw.real(low, high), draw.real(low, high), draw.real(low, high)};
    return {v[0], v[1], v[2]};
}

std::string vec3(const Vec& v)
{
    return vec3(v.x, v.y, v.z);
}

std::string randomVec3(Draw& draw, double low, double high)
{
    return vec3(randomVector(draw, low, high));
}

// A unit rotation about a drawn axis.
Quat randomRotation(Draw& draw)
{
    const double angle = draw.real(-3.0, 3.0);
    Vec axis = randomVector(draw, -1, 1);
    if (length(axis) < 0.1) {
        axis = {0, 0, 1};
    }
    const Vec part = (std::sin(angle / 2) / length(axis)) * axis;
    return {part.x, part.y, part.z, std::cos(angle / 2)};
}

// A computed value as written: a magnitude below 1e-8 would lose digits in the exported text,
// and 0 is as good for a placement.
double written(double value)
{
    return std::abs(value) < 1e-8 ? 0.0 : value;
}

// Written with every digit, so that frames computed from each other still meet when read.
std::string transform(const Placement& p)
{
    return fmt::format("Math.AffineTransform.from(Math.Vec3.from_xyz({:.17g}, {:.17g}, {:.17g}), "
                       "Math.Quat.from_xyzw({:.17f}, {:.17f}, {:.17f}, {:.17f}))",
                       written(p.position.x), written(p.position.y), written(p.position.z),
                       written(p.rotation.x), written(p.rotation.y), written(p.rotation.z),
                       written(p.rotation.w));
}

// A placement within `reach` of the origin, with a unit rotation about a drawn axis.
std::string transform(Draw& draw, double reach)
{
    const Vec position = randomVector(draw, -reach, reach);
    return transform({position, randomRotation(draw)});
}

// A joint kind: its model type, the directions its flexibility and dissipation name, and the
// free degrees of freedom that motors, ranges and springs act on.
struct JointKind {
    const char* type;
    std::vector<const char*> directions;
    bool rotates;
    bool slides;
};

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

// Joint `j<child>` joins a connector of its child body with one of its parent body, or with
// the world: each body has at most one parent, an earlier one, so Snap can always assemble the
// system.
// A connector: its position, main axis and a normal across it, in its body.
struct Connector {
    Vec position;
    Vec mainAxis{0, 0, 1};
    Vec normal{1, 0, 0};

    // The connector frame: z along the main axis, x along the normal's part across it.
    Placement frame() const
    {
        const Vec z = (1 / length(mainAxis)) * mainAxis;
        const Vec across = normal - dot(normal, z) * z;
        const Vec x = (1 / length(across)) * across;
        const Vec y = cross(z, x);
        // The quaternion of the rotation whose columns are x, y and z.
        const double m[3][3] = {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
        const double trace = m[0][0] + m[1][1] + m[2][2];
        Quat q;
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
};

Connector randomConnector(Draw& draw)
{
    Connector connector{randomVector(draw, -0.5, 0.5), randomVector(draw, -1, 1),
                        randomVector(draw, -1, 1)};
    // Axes too short or too near each other to give a well-defined frame fall back to z and x.
    if (length(connector.mainAxis) < 0.1 || length(connector.normal) < 0.1 ||
        length(cross(connector.mainAxis, connector.normal)) <
            0.1 * length(connector.mainAxis) * length(connector.normal)) {
        connector.mainAxis = {0, 0, 1};
        connector.normal = {1, 0, 0};
    }
    return connector;
}

// The connector on the child and the one on the parent (the world's own frame when there is no
// parent body). The child is placed where its connector meets the parent's, so that Snap has
// nothing left to do.
struct JointPlan {
    std::size_t child;
    std::optional<std::size_t> parent;
    const JointKind* kind;
    Connector onChild;
    Connector onParent;
};

std::vector<JointPlan> planJoints(Draw& draw, std::size_t bodies)
{
    std::vector<JointPlan> joints;
    for (std::size_t i = 0; i < bodies; ++i) {
        if (!draw.chance(70)) {
            continue;
        }
        std::optional<std::size_t> parent;
        if (i > 0 && draw.chance(75)) {
            parent = draw.below(i);
        }
        const JointKind* kind = &draw.pick(jointKinds);
        const Connector onChild = randomConnector(draw);
        joints.push_back({i, parent, kind, onChild, parent ? randomConnector(draw) : Connector{}});
    }
    return joints;
}

void writeConnector(std::string& text, const std::string& name, const Connector& connector,
                    bool observed)
{
    auto out = std::back_inserter(text);
    fmt::format_to(out, "        {} is Physics3D.Charges.MateConnector:\n", name);
    if (observed) {
        fmt::format_to(out, "            .kvo_observer_frame: true\n");
    }
    fmt::format_to(out,
                   "            position: {}\n            main_axis: {}\n            normal: {}\n",
                   vec3(connector.position), vec3(connector.mainAxis), vec3(connector.normal));
}

void writeGeometry(std::string& text, Draw& draw, const std::string& name, const char* indent,
                   std::set<std::size_t>& usedMaterials)
{
    auto out = std::back_inserter(text);
    switch (draw.below(4)) {
    case 0:
        fmt::format_to(out, "{0}{1} is Physics3D.Charges.Box:\n{0}    size: {2}\n", indent, name,
                       randomVec3(draw, 0.1, 2.0));
        break;
    case 1: {
        const double radius = draw.real(0.05, 1.0);
        fmt::format_to(out,
                       "{0}{1} is Physics3D.Charges.Cylinder:\n{0}    radius: {2}\n"
                       "{0}    height: {3}\n",
                       indent, name, radius, draw.real(0.1, 2.0));
        break;
    }
    case 2:
        fmt::format_to(out, "{0}{1} is Physics3D.Charges.Sphere:\n{0}    radius: {2}\n", indent,
                       name, draw.real(0.05, 1.0));
        break;
    default: {
        const std::string corner = randomVec3(draw, 0.5, 1.0);
        const double y = draw.real(0.5, 1.0);
        fmt::format_to(out,
                       "{0}{1} is Physics3D.Charges.TriMesh:\n{0}    vertices: [{2}, {3}, {4}, "
                       "{5}]\n{0}    indices: [0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2]\n",
                       indent, name, vec3(0, 0, 0), corner, vec3(0, y, 0),
                       vec3(0, 0, draw.real(0.5, 1.0)));
        break;
    }
    }
    if (draw.chance(60)) {
        fmt::format_to(out, "{}    local_transform: {}\n", indent, transform(draw, 0.5));
    }
    if (const std::size_t material = draw.below(materialCount + 1); material < materialCount) {
        fmt::format_to(out, "{}    material: M{}\n", indent, material);
        usedMaterials.insert(material);
    }
    if (draw.chance(20)) {
        fmt::format_to(out, "{}    enable_collisions: false\n", indent);
    }
}

// The number of geometries each body holds.
// Places body `index` (a joint's child where its connector meets its parent's), writes it and
// returns the number of its geometries.
std::size_t writeBody(std::string& text, Draw& draw, std::size_t index,
                      const std::vector<JointPlan>& joints, std::vector<Placement>& placements,
                      std::set<std::size_t>& usedMaterials)
{
    auto out = std::back_inserter(text);
    const std::string name = fmt::format("b{}", index);
    fmt::format_to(out, "    {} is Physics3D.Bodies.RigidBody:\n", name);
    if (draw.chance(20)) {
        fmt::format_to(out, "        is_dynamic: false\n");
    }
    const auto joint = std::find_if(joints.begin(), joints.end(),
                                    [&](const JointPlan& plan) { return plan.child == index; });
    Placement placement;
    if (joint == joints.end()) {
        placement.position = randomVector(draw, -5.0, 5.0);
        placement.rotation = randomRotation(draw);
    } else {
        const Placement parent = joint->parent ? placements[*joint->parent] : Placement{};
        placement = parent * joint->onParent.frame() * inverse(joint->onChild.frame());
    }
    placements.push_back(placement);
    fmt::format_to(out, "        kinematics:\n            local_transform: {}\n",
                   transform(placement));
    if (draw.chance(30)) {
        fmt::format_to(out, "            local_cm_transform: {}\n", transform(draw, 0.2));
    }
    if (draw.chance(50)) {
        fmt::format_to(out, "            initial_local_linear_velocity: {}\n",
                       randomVec3(draw, -2, 2));
        fmt::format_to(out, "            initial_local_angular_velocity: {}\n",
                       randomVec3(draw, -2, 2));
    }
    const bool mass = draw.chance(70);
    const bool tensor = draw.chance(50);
    if (mass || tensor) {
        fmt::format_to(out, "        inertia:\n");
    }
    if (mass) {
        fmt::format_to(out, "            mass: {}\n", draw.real(0.5, 20));
    }
    if (tensor) {
        // Diagonally dominant, so positive definite.
        const std::array<double, 6> e{draw.real(-0.1, 0.1), draw.real(-0.1, 0.1),
                                      draw.real(-0.1, 0.1), draw.real(0.5, 3),
                                      draw.real(0.5, 3),    draw.real(0.5, 3)};
        fmt::format_to(out,
                       "            tensor: Math.Matrix3x3.from_row_major({}, {}, {}, {}, {}, {}, "
                       "{}, {}, {})\n",
                       e[3], e[0], e[1], e[0], e[4], e[2], e[1], e[2], e[5]);
    }
    const std::size_t geometries = 1 + draw.below(3);
    for (std::size_t g = 0; g < geometries; ++g) {
        writeGeometry(text, draw, fmt::format("g{}", g), "        ", usedMaterials);
    }
    for (const auto& plan : joints) {
        if (plan.child == index) {
            writeConnector(text, fmt::format("j{}_a", plan.child), plan.onChild, false);
        }
        if (plan.parent == index) {
            writeConnector(text, fmt::format("j{}_b", plan.child), plan.onParent, false);
        }
    }
    if (draw.chance(20)) {
        writeConnector(text, name + "_o", randomConnector(draw), true);
    }
    return geometries;
}

// `name becomes type:` with the given lines one level deeper, at `indent`.
std::string becomes(const std::string& indent, const std::string& name, const std::string& type,
                    const std::string& lines)
{
    return fmt::format("{}{} becomes {}{}", indent, name, type,
                       lines.empty() ? "\n" : ":\n" + lines);
}

// A flexibility drawn for one direction, or an empty text for the kind's default.
std::string flexibility(Draw& draw, const std::string& indent, const char* direction)
{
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
    return fmt::format("[b{0}.j{0}_a, {1}]", joint.child,
                       joint.parent ? fmt::format("b{}.j{}_b", *joint.parent, joint.child)
                                    : std::string("Physics3D.Charges.World"));
}

std::string efforts(Draw& draw)
{
    if (!draw.chance(60)) {
        return "";
    }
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
    const std::string name = fmt::format("j{}_{}", joint.child, rotational ? "turn" : "slide");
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

void writeJoint(std::string& text, Draw& draw, const JointPlan& joint)
{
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
    if (kind.rotates) {
        writeControllers(text, draw, joint, true);
    }
    if (kind.slides) {
        writeControllers(text, draw, joint, false);
    }
}

// Groups of whole bodies and of single geometries, and pairs of them that do not collide.
void writeCollisionGroups(std::string& text, Draw& draw, const std::vector<std::size_t>& geometries)
{
    auto out = std::back_inserter(text);
    for (std::size_t g = 0; g < groupCount; ++g) {
        std::vector<std::string> bodies;
        std::vector<std::string> members;
        for (std::size_t b = 0; b < geometries.size(); ++b) {
            if (draw.chance(25)) {
                bodies.push_back(fmt::format("b{}", b));
            } else if (draw.chance(15)) {
                members.push_back(fmt::format("b{}.g{}", b, draw.below(geometries[b])));
            }
        }
        fmt::format_to(out,
                       "    group{} is Simulation.CollisionGroup:\n        bodies: [{}]\n"
                       "        geometries: [{}]\n",
                       g, fmt::join(bodies, ", "), fmt::join(members, ", "));
    }
    for (std::size_t p = 0; p < 2; ++p) {
        if (draw.chance(60)) {
            const std::size_t first = draw.below(groupCount);
            fmt::format_to(out,
                           "    apart{} is Simulation.DisableCollisionPair:\n"
                           "        group1: group{}\n        group2: group{}\n",
                           p, first, draw.below(groupCount));
        }
    }
}

// The dry friction kinds; all but the first may be oriented.
const char* const frictionKinds[] = {"DefaultDryFriction",
                                     "DryBoxFriction",
                                     "DryScaleBoxFriction",
                                     "DryConeFriction",
                                     "DryConstantNormalForceFriction",
                                     "DryDepthScaledConstantNormalForceFriction"};

// The friction models oriented by a body or by a geometry, one of each orientable kind, named
// after the trait's reference and the kind.
void writeOrientedFrictionModels(std::string& text)
{
    for (const char* reference : {"Body", "Geometry"}) {
        for (const char* kind : std::span(frictionKinds).subspan(1)) {
            text += fmt::format("{0}Oriented{1} is Physics.Interactions.Dissipation.{1}:\n"
                                "    with Physics3D.Interactions.SurfaceContact.{0}"
                                "OrientedFrictionTrait\n\n",
                                reference, kind);
        }
    }
}

// A friction oriented by a drawn body or geometry of the system: its reference, its primary
// direction and, or not, its secondary coefficient; `type` is set to its friction model.
std::string orientation(Draw& draw, const std::vector<std::size_t>& geometries, const char* kind,
                        std::string& type)
{
    const std::size_t body = draw.below(geometries.size());
    std::string lines;
    if (draw.chance(50)) {
        type = fmt::format("BodyOriented{}", kind);
        lines = fmt::format("            reference_body: b{}\n", body);
    } else {
        type = fmt::format("GeometryOriented{}", kind);
        lines = fmt::format("            reference_geometry: b{}.g{}\n", body,
                            draw.below(geometries[body]));
    }
    Vec direction = randomVector(draw, -1, 1);
    if (length(direction) < 0.1) {
        direction = {0, 1, 0};
    }
    lines += fmt::format("            primary_direction: {}\n", vec3(direction));
    if (draw.chance(50)) {
        lines += fmt::format("            secondary_coefficient: {}\n", draw.real(0.05, 1.0));
    }
    return lines;
}

std::string normalFlexibility(Draw& draw)
{
    switch (draw.below(4)) {
    case 0:
        return "        normal_flexibility becomes Physics.Interactions.Flexibility.Rigid\n";
    case 1: {
        const char* type = draw.chance(50)
                               ? "Physics.Interactions.SurfaceContact.PatchElasticity"
                               : "Physics.Interactions.SurfaceContact.PointwiseElasticity";
        return becomes("        ", "normal_flexibility", type,
                       fmt::format("            stiffness: {}\n", draw.real(1e5, 1e10)));
    }
    case 2:
        return becomes("        ", "normal_flexibility",
                       "Physics.Interactions.Flexibility.LinearElastic",
                       fmt::format("            stiffness: {}\n", draw.real(1e5, 1e10)));
    default:
        return "";
    }
}

// A contact model with a dry friction of its own kind, oriented or not, for a pair of materials
// that geometries use.
void writeContactModel(std::string& text, Draw& draw, std::size_t first, std::size_t second,
                       const std::vector<std::size_t>& geometries)
{
    const char* kind = draw.pick(frictionKinds);
    std::string type = fmt::format("Physics.Interactions.Dissipation.{}", kind);
    std::string friction = fmt::format("            coefficient: {}\n", draw.real(0.05, 1.0));
    if (kind != frictionKinds[0] && !geometries.empty() && draw.chance(50)) {
        friction += orientation(draw, geometries, kind, type);
    }
    if (draw.chance(50)) {
        static const char* const solveTypes[] = {"DIRECT", "ITERATIVE", "SPLIT",
                                                 "DIRECT_AND_ITERATIVE"};
        friction +=
            fmt::format("            .kvo_friction_solve_type: \"{}\"\n", draw.pick(solveTypes));
    }
    if (draw.chance(30)) {
        friction += "            .kvo_approximate_cone_friction: true\n";
    }
    text += fmt::format("    contact{0}_{1} is Physics.Interactions.SurfaceContact.Model:\n"
                        "        material_1: M{0}\n        material_2: M{1}\n",
                        first, second);
    text += becomes("        ", "friction", type, friction);
    text += fmt::format("        tangential_restitution: {}\n", draw.real(0, 1));
    text += fmt::format("        normal_restitution: {}\n", draw.real(0, 1));
    text += normalFlexibility(draw);
    if (draw.chance(25)) {
        text +=
            becomes("        ", "dissipation", "Physics.Interactions.Dissipation.MechanicalDamping",
                    fmt::format("            damping_constant: {}\n", draw.real(1e3, 1e8)));
    } else if (draw.chance(35)) {
        text += becomes("        ", "dissipation",
                        "Physics.Interactions.Dissipation.ConstraintRelaxationTimeDamping",
                        fmt::format("            relaxation_time: {}\n", draw.real(0.01, 0.5)));
    }
    if (draw.chance(30)) {
        text +=
            becomes("        ", "adhesion", "Physics.Interactions.Adhesion.ConstantForceAdhesion",
                    fmt::format("            force: {}\n", draw.real(0.1, 100)));
    }
    if (draw.chance(30)) {
        text += becomes("        ", "clearance",
                        "Physics.Interactions.Clearance.ConstantDistanceClearance",
                        fmt::format("            distance: {}\n", draw.real(0.001, 0.1)));
    }
}

} // namespace

std::string roundTripSystem(std::uint64_t seed, std::size_t bodies)
{
    Draw draw(seed);
    std::string text;
    auto out = std::back_inserter(text);
    writeOrientedFrictionModels(text);
    for (std::size_t m = 0; m < materialCount; ++m) {
        fmt::format_to(out, "const M{} is Physics.Charges.Material:\n    density: {}\n\n", m,
                       draw.real(500, 9000));
    }
    fmt::format_to(out, "{} is Physics3D.System:\n", roundTripSystemName);
    const std::vector<JointPlan> joints = planJoints(draw, bodies);
    std::set<std::size_t> usedMaterials;
    std::vector<std::size_t> geometries;
    std::vector<Placement> placements;
    for (std::size_t i = 0; i < bodies; ++i) {
        geometries.push_back(writeBody(text, draw, i, joints, placements, usedMaterials));
    }
    writeGeometry(text, draw, "ground", "    ", usedMaterials);
    for (const auto& joint : joints) {
        writeJoint(text, draw, joint);
    }
    writeCollisionGroups(text, draw, geometries);
    for (auto first = usedMaterials.begin(); first != usedMaterials.end(); ++first) {
        for (auto second = first; second != usedMaterials.end(); ++second) {
            if (draw.chance(70)) {
                writeContactModel(text, draw, *first, *second, geometries);
            }
        }
    }
    return text;
}

} // namespace kvovelmora::testing
