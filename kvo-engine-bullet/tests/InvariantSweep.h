#pragma once

// A sweep of the step's invariants over a table of small scenes: free bodies, hinged chains,
// closed loops, held joints, iteratively solved pendulums and bodies in contact, each stepped
// at a given time step and checked for what nothing in it may change (Invariants.def). The
// invariant test runs it briefly; the sweep benchmark runs it long and prints a table.

#include "Scene.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kvo {
class Constraint1DOF;
}

namespace kvoBullet::sweep {

enum class Invariant {
#define SWEEP_INVARIANT(enumerator, name, tolerance, figure) enumerator,
#include "Invariants.def"
};

inline constexpr std::size_t invariantCount = 0
#define SWEEP_INVARIANT(enumerator, name, tolerance, figure) +1
#include "Invariants.def"
    ;

const char* invariantName(Invariant invariant);
double tolerance(Invariant invariant);

// The bit of an invariant in a scene's mask.
constexpr unsigned bit(Invariant invariant)
{
    return 1u << static_cast<unsigned>(invariant);
}

// A built scene and what the checks look at.
struct Built {
    test::Scene scene;
    // The bodies whose energy, momentum and angular momentum are summed.
    std::vector<kvo::RigidBody*> moving;
    // The bodies whose step follows their velocities in world terms (bodies not in an
    // articulation: those follow their joints' coordinates).
    std::vector<kvo::RigidBody*> followed;
    // The joints whose coordinate follows its speed.
    std::vector<kvo::Constraint1DOF*> coordinates;
    // The bodies that rest from the scene's restFrom on.
    std::vector<kvo::RigidBody*> resting;
};

struct SweepScene {
    const char* name;
    void (*build)(Built& built);
    // The invariants that hold in the scene (bit()).
    unsigned invariants;
    // What the energy's rise is measured against (J): the swing energy of a pendulum, the
    // kinetic energy a body starts with, the weight times a size for what rests.
    double energyScale;
    // The time from which the resting bodies rest (s).
    double restFrom;
    // How long the sweep benchmark runs the scene (s).
    double longRun;
};

// The table of scenes.
std::span<const SweepScene> sweepScenes();

// The time steps every scene runs at (s).
inline constexpr double sweepSteps[] = {1.0 / 60.0, 1.0 / 240.0, 1e-3};

// The worst figure of each invariant over a run and when it came (s); a step the backend refuses
// fails them all.
struct Figures {
    double worst[invariantCount] = {};
    double when[invariantCount] = {};
    bool refused = false;
    std::string refusal;
};

Figures runSweep(const SweepScene& scene, double step, double seconds);

// Whether the scene's invariant held over the run.
bool holds(const Figures& figures, Invariant invariant);

} // namespace kvoBullet::sweep
