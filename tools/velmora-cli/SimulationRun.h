#pragma once

// What `velmora --simulate` prints: the mapped model's bodies and joints, stepped; and the physics
// backend that steps them, in the viewer too.

#include "CommandLine.h"

#include "kvo/Constraint1DOF.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/Simulation.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::cli {

// The physics backend of the command line: with the bound on the pairs of overlapping bodies a
// step takes that it gives (--max-overlapping-pairs), else with the backend's own.
std::shared_ptr<kvoBullet::BulletBackend> makePhysicsBackend(const CommandLine& commandLine);

using KeyedBodies = std::vector<std::pair<std::string, const kvo::RigidBody*>>;
using KeyedJoints = std::vector<std::pair<std::string, const kvo::Constraint1DOF*>>;

// The bodies of an assembly and its sub-assemblies, each sub-assembly's before the
// assembly's own (the order the mapper maps them in), each under its key below `root`
// (kvoSDK::Keyed), by which the assembly's findNamed finds it.
KeyedBodies bodiesByKey(const kvoSDK::Assembly& root);
// The joints of one degree of freedom (hinges, prismatics), in the same order, under the same
// kind of key: the engine path of the model joint they were made for.
KeyedJoints jointsByKey(const kvoSDK::Assembly& root);

// One line of JSON: {"time": t, "bodies": {"<key>": {"position": [x, y, z], "rotation":
// [x, y, z, w], "velocity": [x, y, z], "angular_velocity": [x, y, z]}, ...}, "joints":
// {"<key>": {"angle": a, "speed": s}, ...}}: bodies in world terms, the position being the body
// frame's origin; a joint's angle (a prismatic's position) with its whole turns and its speed.
// Numbers and keys as the object tree writes them (velmora/JsonText.h): a number that is not
// finite is "inf", "-inf" or "nan".
std::string frameLine(double time, const KeyedBodies& bodies, const KeyedJoints& joints);

// The steps that reach `seconds`: whole steps of `step`, and a shortened last one (`last` > 0)
// where they do not land on it. Whole steps that end within a billionth of a step of `seconds`
// land on it.
struct StepPlan {
    std::uint64_t whole = 0;
    double last = 0.0;
};
StepPlan planSteps(double seconds, double step);

// How many steps planSteps plans, the shortened last one counted, as a number of any size (inf
// for a step too small to count them).
double plannedStepCount(double seconds, double step);

// Writes the line of the start, then steps to `seconds` by the simulation's step (the last one
// shortened to land on `seconds`, see planSteps) and writes the line after every `every`th
// whole step and after the last step, through `write`; stops early, false, when `write` does.
// A line's time is the step count times the step, the last line's `seconds`.
bool runSimulation(kvoSDK::Simulation& simulation, const kvoSDK::Assembly& root, double seconds,
                   std::size_t every, const std::function<bool(const std::string&)>& write);

} // namespace velmora::cli
