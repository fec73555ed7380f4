#pragma once

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <LinearMath/btAlignedObjectArray.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kvoBullet {

// The net under a step's solve: what it watches is every moving body's speed (that of its centre
// plus its spin times the reach of its shape from there) and kinetic energy, before the solve
// (after its free motion: gravity, forces, the turning of its links) and after it. The solve gave
// a body a speed or an energy nothing in the scene can give where it leaves
// - a dynamic body faster than `margin` times the fastest anything moves before it plus the
//   largest change of velocity any row asks of the step (a bounce, a contact's push, a motor's
//   speed) plus stillSpeed, or with a speed that is not finite;
// - the moving bodies with more than energyMargin times the kinetic energy they had before it,
//   with what the rows that may give energy could give each at most (their mass times half the
//   square of the largest such ask plus stillSpeed): every body that so gained is caught.
// A caught solve is put back, and the world solves the step again another way
// (SolverWorld::solveConstraints). It means a fault in the solve; it is counted and named, never
// hidden.
class StepGuard {
public:
    // The margin by default: the flings the guard is for leave the step at thousands of times
    // the speeds in the scene, and no solve within its rows' asks comes near it (a light body
    // knocked by a heavy one, a thin one turned about its long axis, a few dozen times).
    static constexpr double defaultMargin = 1000.0;
    // A speed that counts as still, added to the fastest before the solve (m/s): the rounding of
    // a solve in a scene at rest is no fling.
    static constexpr double stillSpeed = 1e-3;
    // How many times their kinetic energy, with what the rows may give, the bodies may leave a
    // solve with. Bounces and friction take energy: the solves of the engine's tests give at most
    // 12.7 times (a box kicked among the needles of a jagged terrain), those of three seeds of
    // every generated family at most 1.0 times, and a box spinning at 4,600 rad/s on a terrain was
    // thrown at 4,200 m/s with 92 times its energy, under the speed's margin.
    static constexpr double energyMargin = 20.0;

    // Infinite: the guard never acts (tests that check the solve alone); small: it acts on any
    // contact.
    void setMargin(double margin) { m_margin = margin; }
    double margin() const { return m_margin; }

    // Keeps the state of the moving bodies, their speeds and their energies before the solve,
    // with what their forces add over the step.
    void watch(const btAlignedObjectArray<btRigidBody*>& bodies,
               const btAlignedObjectArray<btMultiBody*>& articulations, double timeStep);
    // The dynamic bodies and articulations the solve left too fast or with too much energy, given
    // the largest change of velocity a row asked of it and the largest by which a row may give
    // energy; none when it holds.
    bool caught(double ask, double givingAsk);
    // Puts the bodies back as the solve found them: all, or only those caught.
    void restore(bool onlyCaught);

    // The bodies and the articulations caught last.
    const std::vector<const btCollisionObject*>& caughtObjects() const { return m_caughtObjects; }
    const std::vector<const btMultiBody*>& caughtArticulations() const
    {
        return m_caughtArticulations;
    }
    // The fastest anything moved before the solve, and the fastest a caught body left it (m/s).
    double fastestBefore() const { return m_fastest; }
    double fastestCaught() const { return m_fastestCaught; }

private:
    struct Kept {
        btRigidBody* body;
        btTransform pose;
        btVector3 velocity;
        btVector3 angularVelocity;
        // The reach of its shape from its centre as the solve found it (none taken: -1).
        double reach;
        // Its kinetic energy before the solve, and its mass.
        double energy;
        double mass;
    };
    struct KeptArticulation {
        btMultiBody* body;
        std::size_t first;
        double energy;
        double mass;
    };
    // How fast the fastest part of an articulation moves, and their kinetic energy.
    struct Motion {
        double fastest;
        double energy;
    };

    Motion motionOf(btMultiBody& body);
    // Where the solve left the bodies with more energy than they could gain, marks those that so
    // gained caught.
    void gainedEnergy(double givingAsk);

    double m_margin = defaultMargin;
    std::vector<Kept> m_kept;
    std::vector<KeptArticulation> m_keptArticulations;
    std::vector<btScalar> m_keptVelocities;
    std::vector<char> m_caught;
    std::vector<const btCollisionObject*> m_caughtObjects;
    std::vector<const btMultiBody*> m_caughtArticulations;
    double m_fastest = 0.0;
    double m_fastestCaught = 0.0;
    // Their kinetic energy before the solve, and their mass.
    double m_energy = 0.0;
    double m_mass = 0.0;
    // Each kept body's speed and energy after the solve.
    std::vector<double> m_speedsAfter;
    std::vector<double> m_energiesAfter;
    btAlignedObjectArray<btVector3> m_omegas;
    btAlignedObjectArray<btVector3> m_velocities;
    btAlignedObjectArray<btScalar> m_back;
};

} // namespace kvoBullet
