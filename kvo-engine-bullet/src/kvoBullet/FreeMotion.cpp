#include "FreeMotion.h"

namespace kvoBullet {
namespace {

// m d̃, d̃ the matrix of the cross product with d: each row of m crossed with d.
btMatrix3x3 timesCross(const btMatrix3x3& m, const btVector3& d)
{
    btMatrix3x3 out;
    for (int row = 0; row < 3; ++row) {
        out[row] = m[row].cross(d);
    }
    return out;
}

// d̃ m.
btMatrix3x3 crossTimes(const btVector3& d, const btMatrix3x3& m)
{
    btMatrix3x3 out;
    out[0] = m[2] * d.y() - m[1] * d.z();
    out[1] = m[0] * d.z() - m[2] * d.x();
    out[2] = m[1] * d.x() - m[0] * d.y();
    return out;
}

btMatrix3x3 outer(const btVector3& a, const btVector3& b)
{
    return btMatrix3x3(a.x() * b.x(), a.x() * b.y(), a.x() * b.z(), a.y() * b.x(), a.y() * b.y(),
                       a.y() * b.z(), a.z() * b.x(), a.z() * b.y(), a.z() * b.z());
}

// A body's inertia about its centre of mass, its principal moments turned into the world.
btMatrix3x3 turnedMoments(const btMatrix3x3& turn, const btVector3& moments)
{
    return turn.scaled(moments).timesTranspose(turn);
}

} // namespace

void FreeMotion::accelerations(const btMultiBody& body, const btQuaternion& worldToBase,
                               const btScalar* velocity, btScalar* acceleration)
{
    const int count = body.getNumLinks();
    m_links.resize(static_cast<std::size_t>(count) + 1);
    const auto times = [](const Inertia& inertia, const btVector3& angular,
                          const btVector3& linear) {
        return Spatial{inertia.a * angular + inertia.b * linear,
                       angular * inertia.b + inertia.c * linear};
    };
    const auto dot = [](const Spatial& a, const Spatial& b) {
        return a.angular.dot(b.angular) + a.linear.dot(b.linear);
    };
    // A body's own inertia and the force its motion and the applied forces ask for.
    const auto own = [](Link& link, btScalar mass, const btVector3& moments, const btVector3& force,
                        const btVector3& torque) {
        const btMatrix3x3 inertia = turnedMoments(link.turn, moments);
        link.inertia.a = inertia;
        link.inertia.b.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
        link.inertia.c.setValue(mass, 0, 0, 0, mass, 0, 0, 0, mass);
        const btVector3& w = link.velocity.angular;
        link.force =
            Spatial{w.cross(inertia * w) - torque, mass * w.cross(link.velocity.linear) - force};
    };

    // Outwards: frames, velocities, bias forces.
    Link& base = m_links[0];
    base.turn = btMatrix3x3(worldToBase).transpose();
    base.velocity = Spatial{btVector3(velocity[0], velocity[1], velocity[2]),
                            btVector3(velocity[3], velocity[4], velocity[5])};
    own(base, body.getBaseMass(), body.getBaseInertia(), body.getBaseForce(), body.getBaseTorque());
    for (int i = 0; i < count; ++i) {
        const btMultibodyLink& source = body.getLink(i);
        const Link& parent = m_links[static_cast<std::size_t>(source.m_parent + 1)];
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        link.turn = parent.turn.timesTranspose(btMatrix3x3(source.m_cachedRotParentToThis));
        link.offset = link.turn * source.m_cachedRVector;
        Spatial joint{btVector3(0, 0, 0), btVector3(0, 0, 0)};
        const btScalar* speeds = velocity + 6 + source.m_dofOffset;
        for (int k = 0; k < source.m_dofCount; ++k) {
            link.axes[k] =
                Spatial{link.turn * source.getAxisTop(k), link.turn * source.getAxisBottom(k)};
            joint.angular += link.axes[k].angular * speeds[k];
            joint.linear += link.axes[k].linear * speeds[k];
        }
        const btVector3& w = parent.velocity.angular;
        link.velocity = Spatial{w + joint.angular,
                                parent.velocity.linear + w.cross(link.offset) + joint.linear};
        const Spatial& v = link.velocity;
        link.bias = Spatial{v.angular.cross(joint.angular),
                            v.linear.cross(joint.angular) + v.angular.cross(joint.linear)};
        own(link, source.m_mass, source.m_inertiaLocal, source.m_appliedForce,
            source.m_appliedTorque);
    }

    // Inwards: articulated inertias and forces, each passed on to the parent.
    for (int i = count - 1; i >= 0; --i) {
        const btMultibodyLink& source = body.getLink(i);
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        Link& parent = m_links[static_cast<std::size_t>(source.m_parent + 1)];
        const int dofs = source.m_dofCount;
        btMatrix3x3 coupling = btMatrix3x3::getIdentity();
        for (int k = 0; k < dofs; ++k) {
            link.u[k] = times(link.inertia, link.axes[k].angular, link.axes[k].linear);
            link.torque[k] = source.m_jointTorque[k] - dot(link.axes[k], link.force);
        }
        for (int k = 0; k < dofs; ++k) {
            for (int j = 0; j < dofs; ++j) {
                coupling[k][j] = dot(link.axes[k], link.u[j]);
            }
        }
        link.inverse = dofs == 1 ? btMatrix3x3(1.0 / coupling[0][0], 0, 0, 0, 1, 0, 0, 0, 1)
                                 : coupling.inverse();
        Inertia articulated = link.inertia;
        Spatial force = link.force;
        for (int k = 0; k < dofs; ++k) {
            btScalar share = 0.0;
            for (int j = 0; j < dofs; ++j) {
                const btScalar g = link.inverse[k][j];
                share += g * link.torque[j];
                articulated.a -= outer(link.u[k].angular * g, link.u[j].angular);
                articulated.b -= outer(link.u[k].angular * g, link.u[j].linear);
                articulated.c -= outer(link.u[k].linear * g, link.u[j].linear);
            }
            force.angular += link.u[k].angular * share;
            force.linear += link.u[k].linear * share;
        }
        const Spatial pushed = times(articulated, link.bias.angular, link.bias.linear);
        force.angular += pushed.angular;
        force.linear += pushed.linear;
        // Moved from the link's centre of mass to the parent's.
        const btMatrix3x3 bd = timesCross(articulated.b, link.offset);
        const btMatrix3x3 cd = timesCross(articulated.c, link.offset);
        parent.inertia.a += articulated.a - bd - bd.transpose() - crossTimes(link.offset, cd);
        parent.inertia.b += articulated.b - cd.transpose();
        parent.inertia.c += articulated.c;
        parent.force.angular += force.angular + link.offset.cross(force.linear);
        parent.force.linear += force.linear;
    }

    // The base: held, or free under its articulated inertia.
    if (body.hasFixedBase()) {
        base.acceleration = Spatial{btVector3(0, 0, 0), btVector3(0, 0, 0)};
        for (int k = 0; k < 6; ++k) {
            acceleration[k] = 0.0;
        }
    } else {
        const Inertia& inertia = base.inertia;
        const btMatrix3x3 turning = inertia.a.inverse();
        const btMatrix3x3 reduced = inertia.c - inertia.b.transposeTimes(turning * inertia.b);
        const btVector3 linear =
            reduced.inverse() * ((turning * base.force.angular) * inertia.b - base.force.linear);
        const btVector3 angular = turning * (-base.force.angular - inertia.b * linear);
        base.acceleration = Spatial{angular, linear};
        // The velocity of the centre of mass changes by the spatial acceleration and the turn of
        // the velocity with the base.
        const btVector3 travel = linear + base.velocity.angular.cross(base.velocity.linear);
        for (int k = 0; k < 3; ++k) {
            acceleration[k] = angular[k];
            acceleration[3 + k] = travel[k];
        }
    }

    // Outwards: accelerations.
    for (int i = 0; i < count; ++i) {
        const btMultibodyLink& source = body.getLink(i);
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        const Spatial& from = m_links[static_cast<std::size_t>(source.m_parent + 1)].acceleration;
        Spatial a{from.angular + link.bias.angular,
                  from.linear + from.angular.cross(link.offset) + link.bias.linear};
        const int dofs = source.m_dofCount;
        btScalar rest[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < dofs; ++k) {
            rest[k] = link.torque[k] - dot(link.u[k], a);
        }
        btScalar* out = acceleration + 6 + source.m_dofOffset;
        for (int k = 0; k < dofs; ++k) {
            out[k] = 0.0;
            for (int j = 0; j < dofs; ++j) {
                out[k] += link.inverse[k][j] * rest[j];
            }
        }
        for (int k = 0; k < dofs; ++k) {
            a.angular += link.axes[k].angular * out[k];
            a.linear += link.axes[k].linear * out[k];
        }
        link.acceleration = a;
    }
}

void FreeMotion::integrate(btMultiBody& body, double timeStep, int parts,
                           btAlignedObjectArray<btScalar>& displacement)
{
    if (parts <= 1) {
        advance(body, timeStep, displacement);
        return;
    }
    for (int part = 0; part < parts; ++part) {
        advance(body, timeStep / parts, m_part);
        body.stepPositionsMultiDof(1.0, nullptr, &m_part[0]);
    }
    displacement.resize(body.getNumDofs() + 6);
    for (int k = 0; k < displacement.size(); ++k) {
        displacement[k] = 0.0;
    }
}

void FreeMotion::advance(btMultiBody& body, double timeStep,
                         btAlignedObjectArray<btScalar>& displacement)
{
    const int dofs = body.getNumDofs() + 6;
    const int positions = body.getNumPosVars() + 7;
    m_start.resize(positions);
    m_at.resize(positions);
    m_velocities.resize(4 * dofs);
    m_rates.resize(4 * dofs);
    displacement.resize(dofs);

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
    for (int stage = 0; stage < stages; ++stage) {
        btScalar* speed = v + stage * dofs;
        btQuaternion turn = start;
        if (stage > 0) {
            const btScalar step = fractions[stage] * timeStep;
            btScalar* before = speed - dofs;
            for (int k = 0; k < dofs; ++k) {
                speed[k] = v[k] + step * a[(stage - 1) * dofs + k];
            }
            for (int k = 0; k < positions; ++k) {
                m_at[k] = m_start[k];
            }
            body.stepPositionsMultiDof(step, &m_at[0], before);
            turn = btQuaternion(m_at[0], m_at[1], m_at[2], m_at[3]);
        }
        accelerations(body, turn, speed, a + stage * dofs);
    }
    for (int i = 0; i < body.getNumLinks(); ++i) {
        btMultibodyLink& link = body.getLink(i);
        link.m_cachedRotParentToThis = link.m_cachedRotParentToThis_interpolate =
            m_frames[static_cast<std::size_t>(i)].first;
        link.m_cachedRVector = link.m_cachedRVector_interpolate =
            m_frames[static_cast<std::size_t>(i)].second;
    }

    for (int k = 0; k < dofs; ++k) {
        btScalar moved = 0.0;
        btScalar sped = 0.0;
        for (int stage = 0; stage < stages; ++stage) {
            moved += weights[stage] * v[stage * dofs + k];
            sped += weights[stage] * a[stage * dofs + k];
        }
        displacement[k] = timeStep * moved;
        a[k] = timeStep * sped;
    }
    body.applyDeltaVeeMultiDof(a, 1.0);
}

} // namespace kvoBullet
