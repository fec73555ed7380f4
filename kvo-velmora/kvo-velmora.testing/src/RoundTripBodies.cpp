/*
 * Appends the text of one rigid body at a time to a string, with randomly drawn properties. The
 * body writer first fixes a world placement, then writes kinematics, optional inertia, one to
 * three geometries and the connectors of the joints that touch the body. Placements build up in a
 * vector that later bodies read, so bodies have to be written in index order, with a joint's
 * parent before its child. Values come from the shared Draw, so adding, removing or reordering a
 * draw shifts the values that follow.
 */
#include "RoundTripBodies.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace kvovelmora::testing::roundtrip {

namespace {

// Appends at the fixed indent of a body member. Only an observed connector gets the extra
// annotation line.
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

} // namespace

// The name goes at the given indent and its attributes four spaces deeper, so nesting depends on
// the caller passing the body's member indent.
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
        // Drawn into a local because C++ leaves the evaluation order of function arguments open;
        // this way the radius always precedes the height.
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
        // The corner and the points on the y and z axes stay at least 0.5 away from the origin's
        // planes, so the tetrahedron cannot be flat. The four index triples are its faces, and two
        // neighbouring faces run along their shared edge in opposite directions, which keeps the
        // winding consistent.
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
    // One value more than there are materials is possible: 0 to 2 select M0 to M2, while 3 writes
    // no material line and leaves the set unchanged.
    if (const std::size_t material = draw.below(materialCount + 1); material < materialCount) {
        fmt::format_to(out, "{}    material: M{}\n", indent, material);
        usedMaterials.insert(material);
    }
    if (draw.chance(20)) {
        fmt::format_to(out, "{}    enable_collisions: false\n", indent);
    }
}

// The new placement is appended, so placements must hold exactly `index` entries on entry for
// later lookups by body index to hit the right one.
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
    // Only the first joint with this body as child decides the placement.
    const auto joint = std::find_if(joints.begin(), joints.end(),
                                    [&](const JointPlan& plan) { return plan.child == index; });
    Placement placement;
    if (joint == joints.end()) {
        placement.position = randomVector(draw, -5.0, 5.0);
        placement.rotation = randomRotation(draw);
    } else {
        // A joint without a parent attaches to a default Placement. Otherwise the parent's entry
        // must already exist, as the lookup is unchecked.
        const Placement parent = joint->parent ? placements[*joint->parent] : Placement{};
        // Solves child * onChild = parent * onParent for the child, so both connector frames
        // coincide. Without rotations, a parent at (1, 0, 0) with connector offset (0, 0.5, 0) and
        // a child offset of (0, -0.5, 0) put the child at (1, 1, 0).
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
    // Both choices are made before writing, so that the inertia header appears only when at least
    // one entry follows it.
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
        // The first three values are mirrored across the diagonal and the last three form it. In
        // the worst case a row has 0.5 on the diagonal against 0.1 + 0.1 beside it.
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
        // Both ends are named after the child: a joint from b0 to b2 gives j2_a in b2 and j2_b in
        // b0. The names stay unique only while a body is the child of at most one joint.
        if (plan.child == index) {
            writeConnector(text, fmt::format("j{}_a", plan.child), plan.onChild, false);
        }
        // An empty parent compares unequal to every index, so such a joint writes no second
        // connector.
        if (plan.parent == index) {
            writeConnector(text, fmt::format("j{}_b", plan.child), plan.onParent, false);
        }
    }
    if (draw.chance(20)) {
        writeConnector(text, name + "_o", randomConnector(draw), true);
    }
    // Geometries are named g0 up to this count minus one, which lets a caller form valid
    // references to them later.
    return geometries;
}

} // namespace kvovelmora::testing::roundtrip
