#pragma once

#include "kvoSDK/PhysicsBackend.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kvoBullet {

// Rigid-body dynamics for one simulation. The engine objects stay the source of truth: each
// step syncs what changed since the last one into the solver's world (new, changed and removed
// bodies and free geometries, every body's frame and velocities), steps once by the time step
// under the simulation's gravity, and writes every dynamic and kinematic body's frame and
// velocities back. Velocities are those of the centre of mass, in world terms.
//
// A body with a non-finite or invalid value the solver would need (mass, inertia, frame,
// velocity, the size of a shape on a dynamic body) is refused with one error line naming it and
// held static until the value changes. Joints hold their bodies on the axes their enabled rows
// lock, with their compliance and damping (slack joints within their play), and their free
// coordinates follow their enabled controllers, secondary ones included (see JointSetup.h).
class BulletBackend : public kvoSDK::PhysicsBackend {
public:
    BulletBackend();
    ~BulletBackend() override;
    BulletBackend(const BulletBackend&) = delete;
    BulletBackend& operator=(const BulletBackend&) = delete;

    // Stepping another simulation than the last one starts from an empty world. Raises
    // kvoSDK::StepError, the simulation's state as it was, for a step whose bodies' boxes overlap
    // in more pairs than the bound below (each pair holds contact algorithms and a manifold:
    // bodies piled in one place make n^2 / 2 of them), its message naming the ways to raise it,
    // and for one in which the heap was spent (the solver then starts from an empty world at
    // the next step).
    void step(kvoSDK::Simulation& simulation, double timeStep) override;

    // The bound on the pairs of overlapping bodies a step takes: the larger of `pairs` (default
    // defaultMaxOverlappingPairs) and pairsPerBody for each body of the solver's world. Bodies
    // apart from each other make a few pairs each (up to 13 in a block of boxes a little
    // apart), which step; a pair of bodies deep in each other holds up to about 8 KB in the step
    // (a contact manifold of four points, its algorithms, and the solver's three rows for each
    // point): bodies piled in one place are refused at the default before they hold 400 MB.
    void setMaxOverlappingPairs(std::size_t pairs);
    std::size_t getMaxOverlappingPairs() const { return m_maxOverlappingPairs; }
    static constexpr std::size_t defaultMaxOverlappingPairs = 30'000;
    static constexpr std::size_t pairsPerBody = 16;

    // The guard in every step: a solve that leaves a dynamic body faster than a thousand times
    // the fastest anything moved before it, plus the largest change of velocity its rows asked,
    // plus 1 mm/s (or with a speed that is not finite) gave it a speed no force in the scene can
    // give. It is
    // caught within the step, which is solved again plainly (every row alone, from no impulses
    // kept from earlier steps), and a body that solve still leaves so keeps its velocities from
    // before the solve: nothing flung or not finite is written back. Each caught solve is
    // counted here (over every simulation stepped) and warned of once per body and simulation,
    // naming the body: it means a fault in the solve, which the guard only keeps from spreading.
    std::uint64_t getGuardedSolves() const;
    // The margin's factor (default 1000). For tests: infinity turns the guard off (to check a
    // solve alone), a small factor makes it act on any contact.
    void setGuardMargin(double margin);

private:
    class World;
    // Lets go of the solver's world, keeping the count of the solves its guard caught.
    void letGoOfWorld();
    std::unique_ptr<World> m_world;
    std::size_t m_maxOverlappingPairs = defaultMaxOverlappingPairs;
    double m_guardMargin;
    // The solves caught in the worlds let go of.
    std::uint64_t m_guardedBefore = 0;
};

} // namespace kvoBullet
