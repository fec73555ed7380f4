/*
 * Assembles the text of a whole random model from a seed and a number of bodies. Friction models
 * and materials come before the system that holds the bodies, ground, joints, collision groups and
 * contact models. One Draw runs through all the steps, so their order decides the result for a
 * seed.
 */
#include "kvovelmora/testing/RoundTripModels.h"

#include "RoundTripBodies.h"
#include "RoundTripContacts.h"
#include "RoundTripJoints.h"

#include <fmt/format.h>

#include <iterator>
#include <set>
#include <vector>

namespace kvovelmora::testing {

std::string roundTripSystem(std::uint64_t seed, std::size_t bodies)
{
    roundtrip::Draw draw(seed);
    std::string text;
    auto out = std::back_inserter(text);
    roundtrip::writeOrientedFrictionModels(text);
    for (std::size_t m = 0; m < roundtrip::materialCount; ++m) {
        fmt::format_to(out, "const M{} is Physics.Charges.Material:\n    density: {}\n\n", m,
                       draw.real(500, 9000));
    }
    fmt::format_to(out, "{} is Physics3D.System:\n", roundTripSystemName);
    // Planned ahead of the bodies, which need the plans while they are written; the joints' own
    // text follows later.
    const std::vector<roundtrip::JointPlan> joints = roundtrip::planJoints(draw, bodies);
    std::set<std::size_t> usedMaterials;
    std::vector<std::size_t> geometries;
    std::vector<roundtrip::Placement> placements;
    for (std::size_t i = 0; i < bodies; ++i) {
        geometries.push_back(
            roundtrip::writeBody(text, draw, i, joints, placements, usedMaterials));
    }
    roundtrip::writeGeometry(text, draw, "ground", "    ", usedMaterials);
    for (const auto& joint : joints) {
        roundtrip::writeJoint(text, draw, joint);
    }
    roundtrip::writeCollisionGroups(text, draw, geometries);
    for (auto first = usedMaterials.begin(); first != usedMaterials.end(); ++first) {
        // Starting at first includes a material with itself and takes each pair once: materials 0
        // and 2 give (0, 0), (0, 2) and (2, 2).
        for (auto second = first; second != usedMaterials.end(); ++second) {
            if (draw.chance(70)) {
                roundtrip::writeContactModel(text, draw, *first, *second, geometries);
            }
        }
    }
    return text;
}

} // namespace kvovelmora::testing
