/*
 * Writes the parts of a model that govern contact between bodies: collision groups, disabled group
 * pairs, and contact models for pairs of materials. The vector of geometry counts, indexed by
 * body, ties this text to the bodies, since references such as b1.g0 are formed from it. Contact
 * models may name oriented friction types that are defined by a separate function here, so its
 * output has to be in the same model. Optional attributes are drawn one after another, and the
 * order of the draws determines the resulting text.
 */
#include "RoundTripContacts.h"

#include <fmt/format.h>

#include <iterator>
#include <span>

namespace kvovelmora::testing::roundtrip {

namespace {

// Bounds both the groups written and the indices drawn for disabled pairs, so a pair cannot name a
// group that does not exist.
constexpr std::size_t groupCount = 3;

// The dry friction kinds; all but the first may be oriented.
const char* const frictionKinds[] = {"DefaultDryFriction",
                                     "DryBoxFriction",
                                     "DryScaleBoxFriction",
                                     "DryConeFriction",
                                     "DryConstantNormalForceFriction",
                                     "DryDepthScaledConstantNormalForceFriction"};

// A friction oriented by a drawn body or geometry of the system: its reference, its primary
// direction and, or not, its secondary coefficient; `type` is set to its friction model.
std::string orientation(Draw& draw, const std::vector<std::size_t>& geometries, const char* kind,
                        std::string& type)
{
    // Needs at least one body, and at least one geometry in the chosen body, because both counts
    // serve as upper bounds for a draw.
    const std::size_t body = draw.below(geometries.size());
    std::string lines;
    if (draw.chance(50)) {
        // Replaces the caller's qualified library type with the bare name of a locally defined
        // model, for example BodyOrientedDryBoxFriction.
        type = fmt::format("BodyOriented{}", kind);
        lines = fmt::format("            reference_body: b{}\n", body);
    } else {
        type = fmt::format("GeometryOriented{}", kind);
        lines = fmt::format("            reference_geometry: b{}.g{}\n", body,
                            draw.below(geometries[body]));
    }
    Vec direction = randomVector(draw, -1, 1);
    // A very short vector gives a poorly defined direction, so it is replaced by the y axis. For
    // example, (0.05, 0.05, 0.05) has length of about 0.087 and is replaced; longer vectors are
    // written without being normalised.
    if (length(direction) < 0.1) {
        direction = {0, 1, 0};
    }
    lines += fmt::format("            primary_direction: {}\n", vec3(direction));
    if (draw.chance(50)) {
        lines += fmt::format("            secondary_coefficient: {}\n", draw.real(0.05, 1.0));
    }
    return lines;
}

// Returns a complete attribute for the contact model, or an empty string, in which case the model
// does not mention normal flexibility at all. The rigid variant needs no nested block, while the
// others carry a stiffness.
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

} // namespace

// Each entry of `geometries` is the geometry count of the body with that index and must be at
// least one.
void writeCollisionGroups(std::string& text, Draw& draw, const std::vector<std::size_t>& geometries)
{
    auto out = std::back_inserter(text);
    for (std::size_t g = 0; g < groupCount; ++g) {
        std::vector<std::string> bodies;
        std::vector<std::string> members;
        for (std::size_t b = 0; b < geometries.size(); ++b) {
            // Within one group a body is listed whole, through a single geometry, or not at all,
            // never both ways. Groups are drawn independently, so a body may belong to several. A
            // group without members still gets empty brackets.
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
    // Each pair is optional and keeps its own number, so apart1 can appear without apart0. Both
    // draws may give the same group, which pairs that group with itself.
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

// Defines the types that oriented frictions refer to, at top level rather than inside a system.
// Two references times the five kinds after the first make ten models, such as
// GeometryOrientedDryConeFriction, which extends DryConeFriction with the geometry trait.
void writeOrientedFrictionModels(std::string& text)
{
    for (const char* reference : {"Body", "Geometry"}) {
        // Skips the default kind, matching the check in the contact writer that never orients it.
        // Both rely on it staying first in the array.
        for (const char* kind : std::span(frictionKinds).subspan(1)) {
            text += fmt::format("{0}Oriented{1} is Physics.Interactions.Dissipation.{1}:\n"
                                "    with Physics3D.Interactions.SurfaceContact.{0}"
                                "OrientedFrictionTrait\n\n",
                                reference, kind);
        }
    }
}

// Here `first` and `second` are material numbers, used for the M names and for the contact's own
// name, so each pair should be written once per system to keep names distinct.
void writeContactModel(std::string& text, Draw& draw, std::size_t first, std::size_t second,
                       const std::vector<std::size_t>& geometries)
{
    const char* kind = draw.pick(frictionKinds);
    std::string type = fmt::format("Physics.Interactions.Dissipation.{}", kind);
    std::string friction = fmt::format("            coefficient: {}\n", draw.real(0.05, 1.0));
    // This compares pointers, not text, and works because the kind was picked from this same
    // array. The emptiness check protects the draw of a reference body, so a system without bodies
    // gets plain friction.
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
    // Written only now because orienting the friction may have changed its type as well as added
    // lines to its body.
    text += becomes("        ", "friction", type, friction);
    text += fmt::format("        tangential_restitution: {}\n", draw.real(0, 1));
    text += fmt::format("        normal_restitution: {}\n", draw.real(0, 1));
    text += normalFlexibility(draw);
    // The two damping forms set the same attribute, so the second is drawn only if the first was
    // not chosen. When neither is chosen, no dissipation is written.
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

} // namespace kvovelmora::testing::roundtrip
