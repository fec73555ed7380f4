// The free motion's step: integrated with fourth-order Runge-Kutta in as many parts as keep its
// energy, the articulation kept and put back where a part does not.

#include "kvoBullet/articulations/FreeMotion.h"

#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {

// Tries the step in ever more parts until one attempt passes the checks in advance, and returns
// how many parts that took, or 0 when none did, with the body back as keep found it. Since 0
// stands for failure and the count grows by doubling, parts must be at least 1. With parts 1 and
// maxParts 8, the attempts are 1, 2, 4 and 8.
int FreeMotion::integrate(btMultiBody& body, double timeStep, int parts, int maxParts, Pace& pace,
                          btAlignedObjectArray<btScalar>& displacement,
                          const std::vector<Hold>& holds, const std::vector<Loop>& loops)
{
    m_loops = &loops;
    m_jointTorques = false;
    for (int i = 0; i < body.getNumLinks(); ++i) {
        const btMultibodyLink& link = body.getLink(i);
        for (int k = 0; k < link.m_dofCount; ++k) {
            m_jointTorques = m_jointTorques || link.m_jointTorque[k] != 0.0;
        }
    }
    m_holds.clear();
    m_holdOf.assign(static_cast<std::size_t>(body.getNumLinks()), -1);
    // Only holds on links with a single degree of freedom are taken up. Any other is passed over,
    // and its impulse is not written at the end either.
    for (const Hold& hold : holds) {
        if (body.getLink(hold.link).m_dofCount == 1) {
            m_holdOf[static_cast<std::size_t>(hold.link)] = static_cast<int>(m_holds.size());
            m_holds.push_back({hold});
        }
    }
    keep(body);
    int result = 0;
    for (; parts <= maxParts && result == 0; parts *= 2) {
        // The stray and the holds' impulses build up over the parts of one attempt, so each
        // attempt starts them from zero. Otherwise a failed attempt would be counted into the
        // next.
        m_strayed = 0.0;
        for (Holding& holding : m_holds) {
            holding.impulse = 0.0;
        }
        if (integrateInParts(body, timeStep, parts, pace, displacement)) {
            result = parts;
        } else {
            restore(body);
        }
    }
    // On failure the caller reads zero impulses, not what the last rejected attempt had summed.
    for (const Holding& holding : m_holds) {
        *holding.hold.impulse = result ? holding.impulse : 0.0;
    }
    // The loops belong to the caller, as do the impulses the holds point to, so neither is kept
    // beyond the call.
    m_holds.clear();
    m_holdOf.clear();
    m_loops = nullptr;
    return result;
}

// A single part moves only the velocities and leaves the coordinates at the start, with the way to
// go in displacement. Several parts move the coordinates as well, since each must begin where the
// last one ended. When a part fails, the body is left midway and integrate puts it back.
bool FreeMotion::integrateInParts(btMultiBody& body, double timeStep, int parts, Pace& pace,
                                  btAlignedObjectArray<btScalar>& displacement)
{
    if (parts <= 1) {
        return advance(body, timeStep, &pace, displacement);
    }
    displacement.resize(body.getNumDofs() + 6);
    for (int k = 0; k < displacement.size(); ++k) {
        displacement[k] = 0.0;
    }
    // Without a pace, advance checks the energy of every part. A step of 0.02 in 4 parts calls it
    // with 0.005 each time.
    for (int part = 0; part < parts; ++part) {
        if (!advance(body, timeStep / parts, nullptr, m_part)) {
            return false;
        }
        // m_part is already a displacement, not a velocity, hence the step of 1.0.
        body.stepPositionsMultiDof(1.0, nullptr, &m_part[0]);
        for (int k = 0; k < displacement.size(); ++k) {
            displacement[k] += m_part[k];
        }
    }
    return true;
}

// Copies what an attempt can change: the base's pose, joint positions, velocities and the links'
// cached frames. The frames are copied so that restore can put back the very same values without
// working them out from the positions.
void FreeMotion::keep(const btMultiBody& body)
{
    m_keptTurn = body.getWorldToBaseRot();
    m_keptOrigin = body.getBasePos();
    m_keptPositions.resize(body.getNumPosVars());
    m_keptFrames.resize(static_cast<std::size_t>(body.getNumLinks()));
    for (int i = 0; i < body.getNumLinks(); ++i) {
        const btMultibodyLink& link = body.getLink(i);
        for (int k = 0; k < link.m_posVarCount; ++k) {
            m_keptPositions[link.m_cfgOffset + k] = link.m_jointPos[k];
        }
        m_keptFrames[static_cast<std::size_t>(i)] = {link.m_cachedRotParentToThis,
                                                     link.m_cachedRVector};
    }
    const int dofs = body.getNumDofs() + 6;
    m_keptVelocities.resize(dofs);
    for (int k = 0; k < dofs; ++k) {
        m_keptVelocities[k] = body.getVelocityVector()[k];
    }
}

void FreeMotion::restore(btMultiBody& body)
{
    body.setWorldToBaseRot(m_keptTurn);
    body.setBasePos(m_keptOrigin);
    for (int i = 0; i < body.getNumLinks(); ++i) {
        btMultibodyLink& link = body.getLink(i);
        for (int k = 0; k < link.m_posVarCount; ++k) {
            link.m_jointPos[k] = m_keptPositions[link.m_cfgOffset + k];
        }
        link.m_cachedRotParentToThis = link.m_cachedRotParentToThis_interpolate =
            m_keptFrames[static_cast<std::size_t>(i)].first;
        link.m_cachedRVector = link.m_cachedRVector_interpolate =
            m_keptFrames[static_cast<std::size_t>(i)].second;
    }
    // Velocities can be changed here only by adding to them, so the difference to the kept ones is
    // added: kept 2 and now 2.5 gives -0.5. m_part is free to hold it, as the attempt that used it
    // is over.
    const int dofs = body.getNumDofs() + 6;
    m_part.resize(dofs);
    for (int k = 0; k < dofs; ++k) {
        m_part[k] = m_keptVelocities[k] - body.getVelocityVector()[k];
    }
    body.applyDeltaVeeMultiDof(&m_part[0], 1.0);
}

// One Runge-Kutta step over the given time. It writes the coordinates' way to displacement and
// adds the change of velocity to the body, but leaves positions and cached frames as they were.
// False means the part went too far or strayed in energy; the velocities have changed even then,
// so the caller must restore.
bool FreeMotion::advance(btMultiBody& body, double timeStep, Pace* pace,
                         btAlignedObjectArray<btScalar>& displacement)
{
    const int dofs = body.getNumDofs() + 6;
    const int positions = body.getNumPosVars() + 7;
    m_start.resize(positions);
    m_at.resize(positions);
    m_velocities.resize(4 * dofs);
    m_rates.resize(4 * dofs);
    displacement.resize(dofs);

    // The coordinates lie as stepPositionsMultiDof expects them: the base's turn in 0 to 3, its
    // origin in 4 to 6, the joints from 7 on.
    const btQuaternion& start = body.getWorldToBaseRot();
    m_start[0] = start.x();
    m_start[1] = start.y();
    m_start[2] = start.z();
    m_start[3] = start.w();
    for (int k = 0; k < 3; ++k) {
        m_start[4 + k] = body.getBasePos()[k];
    }
    for (int i = 0; i < body.getNumLinks(); ++i) {
        const btMultibodyLink& link = body.getLink(i);
        for (int k = 0; k < link.m_posVarCount; ++k) {
            m_start[7 + link.m_cfgOffset + k] = link.m_jointPos[k];
        }
    }
    // The stages overwrite the links' cached frames. These copies belong to the part's start,
    // whereas m_keptFrames belongs to the whole step's.
    m_frames.resize(static_cast<std::size_t>(body.getNumLinks()));
    for (int i = 0; i < body.getNumLinks(); ++i) {
        const btMultibodyLink& link = body.getLink(i);
        m_frames[static_cast<std::size_t>(i)] = {link.m_cachedRotParentToThis,
                                                 link.m_cachedRVector};
    }
    btScalar* v = &m_velocities[0];
    btScalar* a = &m_rates[0];
    for (int k = 0; k < dofs; ++k) {
        v[k] = body.getVelocityVector()[k];
    }

    // Stage s starts from the start moved by `fractions[s]` of the step at the velocities of
    // stage s - 1.
    const int stages = 4;
    const btScalar fractions[stages] = {0.0, 0.5, 0.5, 1.0};
    const btScalar weights[stages] = {1.0 / 6.0, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0};
    Energy atStart;
    // The work of the holds' forces over the part.
    double work = 0.0;
    for (int stage = 0; stage < stages; ++stage) {
        btScalar* speed = v + stage * dofs;
        btQuaternion turn = start;
        if (stage > 0) {
            const btScalar step = fractions[stage] * timeStep;
            // Coordinates go by the velocities of the stage before, and velocities by its
            // accelerations, so both halves of the motion use the same stage.
            btScalar* before = speed - dofs;
            for (int k = 0; k < dofs; ++k) {
                speed[k] = v[k] + step * a[(stage - 1) * dofs + k];
            }
            stepCoordinates(body, step, &m_start[0], &m_at[0], before);
            turn = btQuaternion(m_at[0], m_at[1], m_at[2], m_at[3]);
        }
        // The first evaluation also leaves the energy at the part's start in m_evaluated, which
        // the check below compares with the end's.
        if (stage == 0) {
            startHolding(body, turn, speed, a);
            atStart = m_evaluated;
        } else {
            accelerations(body, turn, speed, a + stage * dofs, false);
        }
        // The work is summed with the same weights as the motion, so that energy the holds put in
        // or take out is not mistaken for an error.
        work += weights[stage] * timeStep * holdingPower(body, speed);
        for (Holding& holding : m_holds) {
            holding.impulse += holding.held ? weights[stage] * timeStep * holding.force : 0.0;
        }
    }
    // The fastest and the most accelerated a coordinate is at the part's evaluations and end
    // (the base's travel, 3 to 5, aside).
    double fastest = 0.0;
    double hardest = 0.0;
    // The end velocities reuse the second stage's row, and the velocity change reuses the first
    // row of the rates. This works because all four stages of coordinate k are read before either
    // is written.
    btScalar* end = v + dofs;
    for (int k = 0; k < dofs; ++k) {
        btScalar moved = 0.0;
        btScalar sped = 0.0;
        const bool turning = k < 3 || k >= 6;
        for (int stage = 0; stage < stages; ++stage) {
            moved += weights[stage] * v[stage * dofs + k];
            sped += weights[stage] * a[stage * dofs + k];
            if (turning) {
                fastest = std::max(fastest, std::abs(v[stage * dofs + k]));
                hardest = std::max(hardest, std::abs(a[stage * dofs + k]));
            }
        }
        displacement[k] = timeStep * moved;
        a[k] = timeStep * sped;
        end[k] = v[k] + a[k];
        if (turning) {
            fastest = std::max(fastest, std::abs(end[k]));
        }
    }
    // The last stage left the frames at its own coordinates. They are put back here because the
    // check below, which restores them again, may be skipped.
    restoreFrames(body);
    double strayed = 0.0;
    // A whole step that is at most 1.5 times as fast and as accelerated as the recorded pace goes
    // without the energy check. With a recorded speed of 2, the check returns above 3.
    if (!pace || fastest > 1.5 * pace->speed || hardest > 1.5 * pace->acceleration) {
        stepCoordinates(body, 1.0, &m_start[0], &m_at[0], &displacement[0]);
        const Energy atEnd = energy(body, btQuaternion(m_at[0], m_at[1], m_at[2], m_at[3]),
                                    btVector3(m_at[4], m_at[5], m_at[6]), end);
        restoreFrames(body);
        const double gained =
            std::abs(atEnd.kinetic + atEnd.potential - atStart.kinetic - atStart.potential - work);
        // A stray of 1 is the most allowed. Kinetic energies of 3 and 5 allow an error of 8 times
        // the tolerance, and the tiny term keeps the division defined for a body at rest.
        strayed = gained / (tolerance * (atEnd.kinetic + atStart.kinetic) + 1e-12);
        // Only a step well inside the allowance sets the pace, since later steps are let through
        // on the strength of it.
        if (pace && strayed < 1.0 / 64.0) {
            *pace = {fastest, hardest};
        }
    }
    body.applyDeltaVeeMultiDof(a, 1.0);
    m_strayed = std::max(m_strayed, strayed);
    // No turning or joint coordinate may cover pi or more in one part. A speed of 400 over 0.01
    // gives 4 and is refused, while half that time gives 2 and passes.
    return fastest * timeStep < SIMD_PI && strayed <= 1.0;
}

// Writes to at the coordinates that start reaches after the step at the given velocity. The
// joints' own positions stay put, but the links' cached frames move along, so callers must restore
// them. Simple joints on a resting fixed base are stepped here, and all else goes through the
// library.
void FreeMotion::stepCoordinates(btMultiBody& body, double step, const btScalar* start,
                                 btScalar* at, const btScalar* velocity)
{
    const int positions = body.getNumPosVars() + 7;
    // Both ways below add to what is in at, so it has to hold the start first.
    for (int k = 0; k < positions; ++k) {
        at[k] = start[k];
    }
    bool own = body.hasFixedBase();
    for (int k = 0; k < 6 && own; ++k) {
        own = velocity[k] == 0.0;
    }
    for (int i = 0; i < body.getNumLinks() && own; ++i) {
        const btMultibodyLink& link = body.getLink(i);
        // The library holds the coordinates of a link that collides as a static or kinematic
        // body where they are.
        own = (link.m_jointType == btMultibodyLink::eRevolute ||
               link.m_jointType == btMultibodyLink::ePrismatic ||
               link.m_jointType == btMultibodyLink::eFixed) &&
              !(link.m_collider && link.m_collider->isStaticOrKinematic());
    }
    if (!own) {
        body.stepPositionsMultiDof(step, at, const_cast<btScalar*>(velocity));
        return;
    }
    // The fixed base: turned by its zero angular velocity (each zero keeps its sign in the
    // turn) and normalised, moved by its zero velocity.
    const btVector3 half = btVector3(velocity[0], velocity[1], velocity[2]) * (0.5 * step);
    btQuaternion turn = btQuaternion(start[0], start[1], start[2], start[3]) *
                        btQuaternion(-half.x(), -half.y(), -half.z(), 1.0);
    turn.normalize();
    at[0] = turn.x();
    at[1] = turn.y();
    at[2] = turn.z();
    at[3] = turn.w();
    for (int k = 0; k < 3; ++k) {
        at[4 + k] += step * velocity[3 + k];
    }
    for (int i = 0; i < body.getNumLinks(); ++i) {
        btMultibodyLink& link = body.getLink(i);
        btScalar* coordinate = at + 7 + link.m_cfgOffset;
        // A fixed link has no coordinate to move and only has its frame refreshed.
        if (link.m_dofCount == 1) {
            coordinate[0] += step * velocity[6 + link.m_dofOffset];
        }
        link.updateCacheMultiDof(coordinate);
    }
}

// Puts back the frames advance copied at the part's start. Nothing else needs undoing after a
// stage, because the stages' coordinates live in m_at.
void FreeMotion::restoreFrames(btMultiBody& body) const
{
    for (int i = 0; i < body.getNumLinks(); ++i) {
        btMultibodyLink& link = body.getLink(i);
        link.m_cachedRotParentToThis = link.m_cachedRotParentToThis_interpolate =
            m_frames[static_cast<std::size_t>(i)].first;
        link.m_cachedRVector = link.m_cachedRVector_interpolate =
            m_frames[static_cast<std::size_t>(i)].second;
    }
}

} // namespace kvoBullet
