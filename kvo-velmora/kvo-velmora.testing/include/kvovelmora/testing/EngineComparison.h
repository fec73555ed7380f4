#pragma once

// Compares what two mappings put into their engines, for the round trip model -> engine ->
// model text -> engine. Only the values that model text carries both ways are compared:
// uuids, geometry names, mass-generation masks, geometries' mass-property switches, joints'
// enable flags and friction controllers, secondary controllers, the values of disabled
// controllers, the spring damping of a motor locked at zero speed, slack clearances and
// classes, rows whose force range is [0, 0], normal forces and depth factors of friction
// models, capsule and convex parameters, static observer frames and collision groups that no disabled pair names are left
// out.

#include "kvoSDK/Assembly.h"
#include "kvoSDK/Simulation.h"

#include <string>

namespace kvovelmora::testing {

struct EngineScene {
    const kvoSDK::Simulation& simulation;
    // The top assembly of the mapping; its own content is compared, not its sub-assemblies.
    const kvoSDK::Assembly& assembly;
};

// The first difference, as "<object>: <member> <original> != <reloaded>", or an empty string
// when the scenes agree: bodies by name with their geometries in order, shapes, materials,
// contact materials and friction models, joints by name with rows and controllers, observer
// frames, and which pairs of geometries may collide. Numbers agree within `tolerance`
// relative to the larger magnitude (absolute below 1); transforms compare as matrices, so a
// rotation and its negated quaternion are equal.
std::string compareEngineScenes(const EngineScene& original, const EngineScene& reloaded,
                                double tolerance = 1e-9);

} // namespace kvovelmora::testing
