#pragma once

#include "kvoBullet/solver/RowBlocks.h"

#include <BulletDynamics/ConstraintSolver/btSolverBody.h>
#include <BulletDynamics/ConstraintSolver/btSolverConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraint.h>
#include <LinearMath/btAlignedObjectArray.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kvoBullet {

// How deep a body rests in a rigid contact: pushed out to it, and no further, a resting contact
// stays a contact from step to step.
constexpr double restingDepth = 1e-5;

// The fastest a contact pushes bodies out of each other, beyond what holds a spring contact's
// load (a rigid contact moves a body out of what takes no impulse as deep as it is, giving it no
// speed): bodies made inside each other come apart at this speed over a few steps, however deep
// they start.
constexpr double pushOutSpeed = 1.0;

// A contact row has settled when a visit changes its velocity by no more than this share of the
// largest change a contact asks of the step, and its push when a visit moves its bodies by no
// more than this share of the resting depth over the step. A visit carries a change one level
// of a pile on, so the visits stop at this many per row and level the pile has, and at most at
// the second number per row: a column of boxes takes many, and a heap whose bodies all touch the
// ground and each other few.
constexpr double settledShare = 1e-3;
constexpr double settledPush = 0.1;
constexpr std::size_t visitsPerLevel = 25;
constexpr std::size_t visitsPerRow = 200;

// A contact's normal velocity before the solve (positive: separating), that velocity without
// the step's gravity (the speed the bodies arrived with; on an articulation, which has taken
// its free motion, as its velocity), what the step's forces on solver bodies add to it (summed
// apart: exactly nothing where the same forces act on both bodies), the velocity at the step's
// start (whether they bounce), and the inverse of the mass it pushes, without any softness.
struct Approach {
    double velocity = 0.0;
    double arrival = 0.0;
    double forced = 0.0;
    double started = 0.0;
    double inverseMass = 0.0;
};

// One side of a contact row on a solver body: its velocity along the row, gravity of the step
// included, and its share of the inverse mass.
[[gnu::always_inline]] inline void addBody(Approach& approach, const btSolverBody& body,
                                           const btVector3& normal, const btVector3& turn,
                                           const btVector3& angularComponent)
{
    const double arrival = normal.dot(body.m_linearVelocity) + turn.dot(body.m_angularVelocity);
    const double force = normal.dot(body.m_externalForceImpulse);
    const double torque = turn.dot(body.m_externalTorqueImpulse);
    approach.arrival += arrival;
    approach.started += arrival;
    approach.forced += force + torque;
    approach.velocity += arrival + force + torque;
    approach.inverseMass +=
        normal.dot(body.internalGetInvMass() * normal) + turn.dot(angularComponent);
}

using Rows = btAlignedObjectArray<btSolverConstraint>;
using Bodies = btAlignedObjectArray<btSolverBody>;

// A contact row on articulations: its bodies' approach along it, with the inverse of the mass it
// pushes through the joints (shared where both its sides are links of one articulation). The
// articulations' velocities are those of the step's end of their free motion; their velocity at
// the step's start is taken from `arrived`, their velocities then laid out as the solver's
// velocity changes (none: as their velocities).
Approach linkApproach(const btMultiBodySolverConstraint& row, const btMultiBodyJacobianData& data,
                      const Bodies& bodies, const btScalar* arrived = nullptr);

// The inverse inertia of a solver body times an axis (none for the fixed body).
inline btVector3 turnOf(const btSolverBody& body, const btVector3& axis)
{
    return body.m_originalBody
               ? body.m_originalBody->getInvInertiaTensorWorld() * axis * body.m_angularFactor
               : btVector3(0, 0, 0);
}

// How many contact rows from `first` on are between the same two solver bodies.
[[gnu::always_inline]] inline int pairRows(const Rows& rows, int first)
{
    int count = 1;
    while (first + count < rows.size() &&
           rows[first + count].m_solverBodyIdA == rows[first].m_solverBodyIdA &&
           rows[first + count].m_solverBodyIdB == rows[first].m_solverBodyIdB) {
        ++count;
    }
    return count;
}

// The impulse a contact row's own solve adds, from its bodies as they stand (within its lower
// bound), and the change of its velocity that makes.
struct Change {
    double impulse;
    double velocity;
};

[[gnu::always_inline]] inline Change changeOf(const btSolverConstraint& row, const btSolverBody& a,
                                              const btSolverBody& b)
{
    const double ask =
        row.m_rhs - row.m_appliedImpulse * row.m_cfm - rowVelocity(row, a, b) * row.m_jacDiagABInv;
    const double impulse =
        std::max(double(row.m_lowerLimit), row.m_appliedImpulse + ask) - row.m_appliedImpulse;
    return {impulse, row.m_jacDiagABInv > 0.0 ? impulse / row.m_jacDiagABInv : 0.0};
}

inline Approach approachOf(const btSolverConstraint& row, const Bodies& bodies)
{
    Approach approach;
    addBody(approach, bodies[row.m_solverBodyIdA], row.m_contactNormal1, row.m_relpos1CrossNormal,
            row.m_angularComponentA);
    addBody(approach, bodies[row.m_solverBodyIdB], row.m_contactNormal2, row.m_relpos2CrossNormal,
            row.m_angularComponentB);
    return approach;
}

// The root of a body's tree in a forest of parents (each root its own parent), the path to it
// halved on the way.
inline int rootOf(std::vector<int>& parent, int id)
{
    while (parent[id] != id) {
        parent[id] = parent[parent[id]];
        id = parent[id];
    }
    return id;
}

// Whether one of two solver bodies takes no impulse (the ground, a kinematic body). The contact
// rows between such a pair start from impulses solved together, so that the rows hold the other
// body's whole support from that side. Between two moving bodies the impulses carried from the
// last step also hold what the bodies beyond lean on them; starting those rows from this step's
// velocities alone rocks a column of boxes until it topples.
bool oneTakesNoImpulse(const btSolverBody& a, const btSolverBody& b);

} // namespace kvoBullet
