/*
 * Copies the state of the moving bodies and articulations at the start of a step and puts it back
 * so that the step can be taken again. The keep functions refill flat arrays on every call, and
 * the restore functions read them back through the offsets noted per articulation. Body pointers
 * are held without ownership, so the bodies must outlive the copy, and an articulation's links and
 * degrees of freedom must stay the same until it is restored.
 */
#include "kvoBullet/solver/StepStart.h"

#include "kvoBullet/solver/SolverWorld.h"

#include <algorithm>
#include <cmath>

namespace kvoBullet {

void StepStart::keepArticulations(const btAlignedObjectArray<btMultiBody*>& articulations)
{
    m_articulations.clear();
    m_positions.clear();
    m_velocities.clear();
    for (int i = 0; i < articulations.size(); ++i) {
        btMultiBody* body = articulations[i];
        // The offsets are read before this articulation's values are appended, so they name its
        // first entries: after one with 3 position values, the next starts at 3.
        m_articulations.push_back({body, body->getBaseWorldTransform(), m_positions.size(),
                                   m_velocities.size(), body->getUserIndex2()});
        for (int link = 0; link < body->getNumLinks(); ++link) {
            const btScalar* q = body->getJointPosMultiDof(link);
            m_positions.insert(m_positions.end(), q, q + body->getLink(link).m_posVarCount);
        }
        const btScalar* velocities = body->getVelocityVector();
        // The base's six velocity entries come before the joints', so an articulation with 2 joint
        // degrees of freedom takes 8.
        m_velocities.insert(m_velocities.end(), velocities, velocities + body->getNumDofs() + 6);
    }
}

void StepStart::keepBodies(const btAlignedObjectArray<btRigidBody*>& bodies)
{
    m_bodies.clear();
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody* body = bodies[i];
        // Static and kinematic bodies have no inverse mass and are left out.
        if (body->getInvMass() > 0.0) {
            m_bodies.push_back({body, body->getWorldTransform(), body->getLinearVelocity(),
                                body->getAngularVelocity()});
        }
    }
}

void StepStart::restoreArticulations()
{
    for (const Articulation& kept : m_articulations) {
        btMultiBody& body = *kept.body;
        body.setBaseWorldTransform(kept.base);
        std::size_t at = kept.positions;
        for (int link = 0; link < body.getNumLinks(); ++link) {
            body.setJointPosMultiDof(link, m_positions.data() + at);
            at += static_cast<std::size_t>(body.getLink(link).m_posVarCount);
        }
        const int dofs = body.getNumDofs() + 6;
        m_back.resize(dofs);
        for (int k = 0; k < dofs; ++k) {
            // The solver adds a change to its velocities, so the difference is applied: kept 2 and
            // now 5 gives -3, which brings back 2.
            m_back[k] = m_velocities[kept.velocities + static_cast<std::size_t>(k)] -
                        body.getVelocityVector()[k];
        }
        body.applyDeltaVeeMultiDof(&m_back[0], 1.0);
        body.setUserIndex2(kept.parts);
        placeLinks(body, m_rotations, m_origins);
    }
}

void StepStart::restore()
{
    for (const Body& kept : m_bodies) {
        kept.body->setWorldTransform(kept.pose);
        kept.body->setInterpolationWorldTransform(kept.pose);
        kept.body->setLinearVelocity(kept.velocity);
        kept.body->setAngularVelocity(kept.angularVelocity);
    }
    restoreArticulations();
}

double StepStart::largestTurnChange(double timeStep) const
{
    double largest = 0.0;
    for (const Articulation& kept : m_articulations) {
        const btMultiBody& body = *kept.body;
        // Starts past the six base entries, so only joint speeds count: a change of 3 over a step
        // of 0.01 gives 0.03.
        for (int k = 6; k < body.getNumDofs() + 6; ++k) {
            const double change =
                std::abs(body.getVelocityVector()[k] -
                         m_velocities[kept.velocities + static_cast<std::size_t>(k)]);
            largest = change <= largest ? largest : change;
        }
    }
    return largest * timeStep;
}

} // namespace kvoBullet
