#pragma once

// What `velmora --simulate` prints: the mapped model's bodies and joints, stepped.

#include "kvo/Constraint1DOF.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/Simulation.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::cli {

using KeyedBodies = std::vector<std::pair<std::string, const kvo::RigidBody*>>;
using KeyedJoints = std::vector<std::pair<std::string, const kvo::Constraint1DOF*>>;

// The bodies of an assembly and its sub-assemblies, each sub-assembly's before the
// assembly's own (the order the mapper maps them in), each under its key: the names of the
// assemblies enclosing it below `root` and its own name, joined with ".".
KeyedBodies bodiesByKey(const kvoSDK::Assembly& root);
// The joints of one degree of freedom (hinges, prismatics), in the same order, under the same
// kind of key: the engine path of the model joint they were made for.
KeyedJoints jointsByKey(const kvoSDK::Assembly& root);

// One line of JSON: {"time": t, "bodies": {"<key>": {"position": [x, y, z], "rotation":
// [x, y, z, w], "velocity": [x, y, z], "angular_velocity": [x, y, z]}, ...}, "joints":
// {"<key>": {"angle": a, "speed": s}, ...}}: bodies in world terms, the position being the body
// frame's origin; a joint's angle (a prismatic's position) with its whole turns and its speed.
// A number that is not finite is null.
std::string frameLine(double time, const KeyedBodies& bodies, const KeyedJoints& joints);

// Writes the line of the start, then steps `seconds` (rounded to whole steps) and writes the
// line after every `every`th step, through `write`; stops early, false, when `write` does.
bool runSimulation(kvoSDK::Simulation& simulation, const kvoSDK::Assembly& root, double seconds,
                   std::size_t every, const std::function<bool(const std::string&)>& write);

} // namespace velmora::cli
