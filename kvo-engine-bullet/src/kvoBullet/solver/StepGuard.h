#pragma once

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <LinearMath/btAlignedObjectArray.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kvoBullet {

// The net under a step's solve: what it watches is every moving body's speed (that of its centre
// plus its spin times the reach of its shape from there), before the solve (after its free motion:
// gravity, forces, the turning of its links) and after it. A dynamic body the solve leaves faster
// than `margin` times the fastest anything moves before it plus the largest change of velocity
// any row asks of the step (a bounce, a contact's push, a motor's speed) plus stillSpeed, or with
// a speed that is not finite, was given a speed no force in the scene can give: the solve is caught, and the
// world solves the step again another way (SolverWorld::solveConstraints). A caught solve means
// a fault in the solve; it is counted and named, never hidden.
class StepGuard {
public:
    // The margin by default: the flings the guard is for leave the step at thousands of times
    // the speeds in the scene, and no solve within its rows' asks comes near it (a light body
    // knocked by a heavy one, a thin one turned about its long axis, a few dozen times).
    static constexpr double defaultMargin = 1000.0;
    // A speed that counts as still, added to the fastest before the solve (m/s): the rounding of
    // a solve in a scene at rest is no fling.
    static constexpr double stillSpeed = 1e-3;

    // Infinite: the guard never acts (tests that check the solve alone); small: it acts on any
    // contact.
    void setMargin(double margin) { m_margin = margin; }
    double margin() const { return m_margin; }

    // Keeps the state of the moving bodies and their speeds before the solve, with what their
    // forces add over the step.
    void watch(const btAlignedObjectArray<btRigidBody*>& bodies,
               const btAlignedObjectArray<btMultiBody*>& articulations, double timeStep);
    // The dynamic bodies and articulations the solve left too fast, given the largest change of
    // velocity a row asked of it; none when it holds.
    bool caught(double ask);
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
    };
    struct KeptArticulation {
        btMultiBody* body;
        std::size_t first;
    };

    // The speed of each part of the articulation; the fastest.
    double speedOf(btMultiBody& body);

    double m_margin = defaultMargin;
    std::vector<Kept> m_kept;
    std::vector<KeptArticulation> m_keptArticulations;
    std::vector<btScalar> m_keptVelocities;
    std::vector<char> m_caught;
    std::vector<const btCollisionObject*> m_caughtObjects;
    std::vector<const btMultiBody*> m_caughtArticulations;
    double m_fastest = 0.0;
    double m_fastestCaught = 0.0;
    btAlignedObjectArray<btVector3> m_omegas;
    btAlignedObjectArray<btVector3> m_velocities;
    btAlignedObjectArray<btScalar> m_back;
};

} // namespace kvoBullet
