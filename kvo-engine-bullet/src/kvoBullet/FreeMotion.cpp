/*
 * Moves an articulated btMultiBody over a time step by fourth-order Runge-Kutta, with forces that
 * hold joints and close loops and with energy as the test of the result. integrate() keeps the
 * state and tries the step in parts, restoring the state and doubling their number until a try
 * passes or the limit is reached. advance() does one part from four evaluations of
 * accelerations(), which sweeps the links outwards, inwards and outwards again; closeLoops() then
 * corrects that result through respond(), reusing the inertias the sweep left in m_links.
 */
#include "FreeMotion.h"

#include "Elimination.h"
#include "SpatialMath.h"

#include <algorithm>
#include <cmath>

namespace kvoBullet {

using spatial::Mat;
using spatial::Sym;
using spatial::Vec;

// A link's share of the pass, in world-oriented coordinates about its centre of mass. Motions
// and forces come in two halves: angular and linear, moment and force. The inertias are
// [[a, b], [bᵀ, c]], taking a motion to a force.
struct FreeMotion::Link {
    Mat turn;     // link to world
    Vec offset;   // from the parent's centre of mass to the link's
    Vec axisA[3]; // the joint's motion per unit speed of each coordinate
    Vec axisL[3];
    Vec jointA; // the joint's motion
    Vec jointL;
    Vec velocityA;
    Vec velocityL;
    Vec position; // of the centre of mass, in the world
    Vec biasA;    // velocity product of the joint's motion
    Vec biasL;
    Vec forceA; // bias force, then articulated
    Vec forceL;
    // Begins as the link's own inertia; the inward sweep adds the children's before it reaches the
    // link, so that it then stands for the subtree.
    Sym a; // articulated inertia
    Mat b;
    Sym c;
    Vec uA[3]; // inertia times axes
    Vec uL[3];
    // A held joint skips this, so it may keep an earlier evaluation's numbers and must not be read
    // then.
    double inverse[3][3]; // of axesᵀ inertia axes
    double torque[3];     // joint torque less what the bias force takes
    // Spatial acceleration: the linear half leaves out ω × v, which must be added to get the rate
    // of change of the centre of mass's velocity. With ω = 2 about z and v = 3 along x that is 6
    // along y.
    Vec accelerationA;
    Vec accelerationL;
};

namespace {

Vec fromBullet(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

// The inverse of the leading `n` by `n` block of `m` (n at most 3).
void invert(const double m[3][3], int n, double out[3][3])
{
    // A fixed joint's n = 0 matches no case and leaves `out` as it is. `out` must be another array
    // than `m`, which is still read after the first writes.
    if (n == 1) {
        out[0][0] = 1.0 / m[0][0];
        return;
    }
    if (n == 3) {
        const btMatrix3x3 inverse = btMatrix3x3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1],
                                                m[1][2], m[2][0], m[2][1], m[2][2])
                                        .inverse();
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                out[i][j] = inverse[i][j];
            }
        }
        return;
    }
    if (n == 2) {
        const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        out[0][0] = m[1][1] / det;
        out[0][1] = -m[0][1] / det;
        out[1][0] = -m[1][0] / det;
        out[1][1] = m[0][0] / det;
    }
}

btMatrix3x3 bulletMatrix(const Sym& s)
{
    return btMatrix3x3(s.xx, s.xy, s.xz, s.xy, s.yy, s.yz, s.xz, s.yz, s.zz);
}

btMatrix3x3 bulletMatrix(const Mat& m)
{
    return btMatrix3x3(m.r[0].x, m.r[0].y, m.r[0].z, m.r[1].x, m.r[1].y, m.r[1].z, m.r[2].x,
                       m.r[2].y, m.r[2].z);
}

} // namespace

// Defaulted here because Link is defined in this file, and destroying m_links needs the complete
// type.
FreeMotion::FreeMotion() = default;
FreeMotion::~FreeMotion() = default;

// The rotation given takes world to base, so its transpose is written out as `turn`. `velocity`
// holds the base's angular velocity, then its linear velocity, then the joints' speeds from entry
// 6 on.
void FreeMotion::startAt(Link& base, const btQuaternion& worldToBase, const btScalar* velocity)
{
    const Mat toBase =
        spatial::rotation(worldToBase.x(), worldToBase.y(), worldToBase.z(), worldToBase.w());
    base.turn = {{{toBase.r[0].x, toBase.r[1].x, toBase.r[2].x},
                  {toBase.r[0].y, toBase.r[1].y, toBase.r[2].y},
                  {toBase.r[0].z, toBase.r[1].z, toBase.r[2].z}}};
    base.velocityA = {velocity[0], velocity[1], velocity[2]};
    base.velocityL = {velocity[3], velocity[4], velocity[5]};
}

// Solves a α + b λ = -n and bᵀ α + c λ = -f for the angular α and linear λ. The turning is
// eliminated first, which leaves a 3 by 3 system for λ, and α follows from it. With b = 0, a mass
// of 2 in c and f = 19.62 upwards (the bias force of its weight), λ is 9.81 downwards.
void FreeMotion::freeBase(const Link& base, const Vec& forceA, const Vec& forceL, Vec& angular,
                          Vec& linear)
{
    const btMatrix3x3 a = bulletMatrix(base.a);
    const btMatrix3x3 b = bulletMatrix(base.b);
    const btMatrix3x3 c = bulletMatrix(base.c);
    const btVector3 n(forceA.x, forceA.y, forceA.z);
    const btVector3 f(forceL.x, forceL.y, forceL.z);
    const btMatrix3x3 turning = a.inverse();
    const btMatrix3x3 reduced = c - b.transposeTimes(turning * b);
    const btVector3 travel = reduced.inverse() * ((turning * n) * b - f);
    linear = fromBullet(travel);
    angular = fromBullet(turning * (-n - b * travel));
}

// Places a link from its parent, which must have been placed before it in the same sweep. The
// joint's cached rotation and vector are read, not its position, so the caches must already stand
// at the pose being evaluated.
void FreeMotion::follow(const btMultibodyLink& source, const Link& parent, const btScalar* velocity,
                        Link& link)
{
    const btQuaternion& q = source.m_cachedRotParentToThis;
    link.turn = spatial::timesTranspose(parent.turn, spatial::rotation(q.x(), q.y(), q.z(), q.w()));
    link.offset = link.turn * fromBullet(source.m_cachedRVector);
    link.position = parent.position + link.offset;
    link.jointA = Vec{};
    link.jointL = Vec{};
    const btScalar* speeds = velocity + 6 + source.m_dofOffset;
    for (int k = 0; k < source.m_dofCount; ++k) {
        link.axisA[k] = link.turn * fromBullet(source.getAxisTop(k));
        link.axisL[k] = link.turn * fromBullet(source.getAxisBottom(k));
        link.jointA += link.axisA[k] * speeds[k];
        link.jointL += link.axisL[k] * speeds[k];
    }
    const Vec& w = parent.velocityA;
    link.velocityA = w + link.jointA;
    link.velocityL = parent.velocityL + spatial::cross(w, link.offset) + link.jointL;
}

// The energy at a given pose and velocity, without accelerations: what the end of a part needs. It
// overwrites the frames and velocities in m_links, so nothing may count on the last stage's values
// after it.
FreeMotion::Energy FreeMotion::energy(const btMultiBody& body, const btQuaternion& worldToBase,
                                      const btVector3& basePosition, const btScalar* velocity)
{
    const int count = body.getNumLinks();
    m_links.resize(static_cast<std::size_t>(count) + 1);
    Energy energy;
    const auto add = [&energy](const Link& link, double mass, const btVector3& moments,
                               const btVector3& force) {
        const Vec w = spatial::transposeTimes(link.turn, link.velocityA);
        energy.kinetic +=
            0.5 * (mass * spatial::dot(link.velocityL, link.velocityL) + moments.x() * w.x * w.x +
                   moments.y() * w.y * w.y + moments.z() * w.z * w.z);
        // The applied forces stay as they are over the step: they have a potential.
        energy.potential -= spatial::dot(fromBullet(force), link.position);
    };
    Link& base = m_links[0];
    startAt(base, worldToBase, velocity);
    base.position = fromBullet(basePosition);
    add(base, body.getBaseMass(), body.getBaseInertia(), body.getBaseForce());
    for (int i = 0; i < count; ++i) {
        const btMultibodyLink& source = body.getLink(i);
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        // A parent index of -1 is the base and maps to entry 0; another parent has a lower index
        // than its child and is already placed.
        follow(source, m_links[static_cast<std::size_t>(source.m_parent + 1)], velocity, link);
        add(link, source.m_mass, source.m_inertiaLocal, source.m_appliedForce);
    }
    return energy;
}

// Featherstone's articulated-body sweep: the rates of the base's six velocities and of the joints'
// speeds under the applied forces and joint torques. The cached joint frames must stand at the
// pose `worldToBase` belongs to. It leaves offsets, axes, inertias and inverses in m_links for
// respond(), and m_evaluated at zero unless `weigh` is set.
void FreeMotion::accelerations(const btMultiBody& body, const btQuaternion& worldToBase,
                               const btScalar* velocity, btScalar* acceleration, bool weigh)
{
    const int count = body.getNumLinks();
    m_links.resize(static_cast<std::size_t>(count) + 1);
    // A body's own inertia and the force its motion and the applied forces ask for.
    Energy& energy = m_evaluated;
    energy = Energy{};
    // A body's own inertia and the force its motion and the applied forces ask for, and its
    // energy.
    const auto own = [&energy, weigh](Link& link, double mass, const btVector3& moments,
                                      const btVector3& force, const btVector3& torque) {
        // The moments are diagonal in the link's frame and are turned to world axes here. About
        // its own centre of mass a link has no coupling of turning and travel, so b starts at zero
        // and fills up from the children.
        link.a = spatial::turned(link.turn, fromBullet(moments));
        link.b = Mat{};
        link.c = Sym{mass, mass, mass, 0.0, 0.0, 0.0};
        const Vec& w = link.velocityA;
        const Vec momentum = link.a * w;
        // The bias force is what the link would need to have no spatial acceleration: the velocity
        // terms less the applied load. Hence the minus signs on the torque and the force.
        link.forceA = spatial::cross(w, momentum) - fromBullet(torque);
        link.forceL = spatial::cross(w, link.velocityL) * mass - fromBullet(force);
        if (weigh) {
            energy.kinetic += 0.5 * (spatial::dot(w, momentum) +
                                     mass * spatial::dot(link.velocityL, link.velocityL));
            energy.potential -= spatial::dot(fromBullet(force), link.position);
        }
    };

    // Outwards: frames, velocities, bias forces.
    Link& base = m_links[0];
    startAt(base, worldToBase, velocity);
    // Positions enter just the potential energy, which is weighed at stage 0, where the body's own
    // base position is the right one.
    base.position = fromBullet(body.getBasePos());
    own(base, body.getBaseMass(), body.getBaseInertia(), body.getBaseForce(), body.getBaseTorque());
    for (int i = 0; i < count; ++i) {
        const btMultibodyLink& source = body.getLink(i);
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        follow(source, m_links[static_cast<std::size_t>(source.m_parent + 1)], velocity, link);
        link.biasA = spatial::cross(link.velocityA, link.jointA);
        link.biasL = spatial::cross(link.velocityL, link.jointA) +
                     spatial::cross(link.velocityA, link.jointL);
        own(link, source.m_mass, source.m_inertiaLocal, source.m_appliedForce,
            source.m_appliedTorque);
    }

    // Inwards: articulated inertias and forces, each passed on to the parent.
    for (int i = count - 1; i >= 0; --i) {
        // Links are taken from last to first, so a link has received its children's shares before
        // it is reduced and passed on.
        const btMultibodyLink& source = body.getLink(i);
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        Link& parent = m_links[static_cast<std::size_t>(source.m_parent + 1)];
        const int dofs = source.m_dofCount;
        for (int k = 0; k < dofs; ++k) {
            // Inertia times axis: the force the subtree needs for one unit of acceleration along
            // the coordinate. Held joints get these and the torque too, as the force of a hold is
            // worked out from them.
            link.uA[k] = link.a * link.axisA[k] + link.b * link.axisL[k];
            link.uL[k] = spatial::transposeTimes(link.b, link.axisA[k]) + link.c * link.axisL[k];
            link.torque[k] = source.m_jointTorque[k] - spatial::dot(link.axisA[k], link.forceA) -
                             spatial::dot(link.axisL[k], link.forceL);
        }
        // Less what the joint's coordinates take: u D⁻¹ uᵀ and u D⁻¹ (its torques).
        Sym a = link.a;
        Mat b = link.b;
        Sym c = link.c;
        Vec forceA = link.forceA;
        Vec forceL = link.forceL;
        // A held coordinate does not accelerate, so the subtree does not give way along it and
        // counts as rigid here, even if the joint keeps a constant speed.
        if (held(i)) {
            // Held, the joint passes the link's whole inertia and force on.
        } else if (dofs == 1) {
            // One coordinate (most joints): D is a number.
            const double inverse = 1.0 / (spatial::dot(link.axisA[0], link.uA[0]) +
                                          spatial::dot(link.axisL[0], link.uL[0]));
            link.inverse[0][0] = inverse;
            const Vec wA = link.uA[0] * inverse;
            const Vec wL = link.uL[0] * inverse;
            a -= spatial::symmetricOuter(link.uA[0], wA);
            b -= spatial::outer(link.uA[0], wL);
            c -= spatial::symmetricOuter(link.uL[0], wL);
            forceA += wA * link.torque[0];
            forceL += wL * link.torque[0];
        } else {
            // Two or three coordinates act on each other, so D is a matrix. A fixed joint comes
            // this way too: with no coordinates the loops do nothing, and its whole inertia and
            // force are passed on.
            double coupling[3][3];
            for (int k = 0; k < dofs; ++k) {
                for (int j = 0; j < dofs; ++j) {
                    coupling[k][j] = spatial::dot(link.axisA[k], link.uA[j]) +
                                     spatial::dot(link.axisL[k], link.uL[j]);
                }
            }
            invert(coupling, dofs, link.inverse);
            for (int k = 0; k < dofs; ++k) {
                // wA and wL are row k of D⁻¹ uᵀ, so u times them, summed over k, is u D⁻¹ uᵀ.
                // `share` is the acceleration the torques alone give coordinate k.
                Vec wA;
                Vec wL;
                double share = 0.0;
                for (int j = 0; j < dofs; ++j) {
                    const double g = link.inverse[k][j];
                    wA += link.uA[j] * g;
                    wL += link.uL[j] * g;
                    share += g * link.torque[j];
                }
                a -= spatial::symmetricOuter(link.uA[k], wA);
                b -= spatial::outer(link.uA[k], wL);
                c -= spatial::symmetricOuter(link.uL[k], wL);
                forceA += link.uA[k] * share;
                forceL += link.uL[k] * share;
            }
        }
        // This takes the reduced inertia, after the joint's share has come off, because the joint
        // gives way to the bias acceleration as well.
        forceA += a * link.biasA + b * link.biasL;
        forceL += spatial::transposeTimes(b, link.biasA) + c * link.biasL;
        // Moved from the link's centre of mass to the parent's: with d̃ the cross product by the
        // offset, a - b d̃ + d̃ bᵀ - d̃ c d̃, b + d̃ c and c.
        const Vec& d = link.offset;
        Mat bd;
        Mat cd;
        const Vec cRows[3] = {{c.xx, c.xy, c.xz}, {c.xy, c.yy, c.yz}, {c.xz, c.yz, c.zz}};
        // A row r times d̃ is the cross product r × d: for r = (1, 0, 0) and d = (0, 0, 2) it is
        // (0, -2, 0).
        for (int row = 0; row < 3; ++row) {
            bd.r[row] = spatial::cross(b.r[row], d);
            cd.r[row] = spatial::cross(cRows[row], d);
        }
        const Vec dcd[3] = {cd.r[2] * d.y - cd.r[1] * d.z, cd.r[0] * d.z - cd.r[2] * d.x,
                            cd.r[1] * d.x - cd.r[0] * d.y};
        // d̃ is antisymmetric, so d̃ bᵀ is minus the transpose of b d̃; that is why bd is doubled
        // on the diagonal and enters in mirrored pairs off it. Likewise, taking the transpose of c
        // d̃ from b adds d̃ c. A mass of 3 behind a rigid joint, 2 away along x, adds 12 to yy and
        // zz.
        parent.a +=
            Sym{a.xx - 2.0 * bd.r[0].x - dcd[0].x,       a.yy - 2.0 * bd.r[1].y - dcd[1].y,
                a.zz - 2.0 * bd.r[2].z - dcd[2].z,       a.xy - bd.r[0].y - bd.r[1].x - dcd[0].y,
                a.xz - bd.r[0].z - bd.r[2].x - dcd[0].z, a.yz - bd.r[1].z - bd.r[2].y - dcd[1].z};
        parent.b += b;
        parent.b -= Mat{{{cd.r[0].x, cd.r[1].x, cd.r[2].x},
                         {cd.r[0].y, cd.r[1].y, cd.r[2].y},
                         {cd.r[0].z, cd.r[1].z, cd.r[2].z}}};
        parent.c += c;
        parent.forceA += forceA + spatial::cross(d, forceL);
        parent.forceL += forceL;
    }

    // The base: held, or free under its articulated inertia.
    if (body.hasFixedBase()) {
        base.accelerationA = Vec{};
        base.accelerationL = Vec{};
        for (int k = 0; k < 6; ++k) {
            acceleration[k] = 0.0;
        }
    } else {
        freeBase(base, base.forceA, base.forceL, base.accelerationA, base.accelerationL);
        // The velocity of the centre of mass changes by the spatial acceleration and the turn of
        // the velocity with the base.
        const Vec travel = base.accelerationL + spatial::cross(base.velocityA, base.velocityL);
        acceleration[0] = base.accelerationA.x;
        acceleration[1] = base.accelerationA.y;
        acceleration[2] = base.accelerationA.z;
        acceleration[3] = travel.x;
        acceleration[4] = travel.y;
        acceleration[5] = travel.z;
    }

    // Outwards: accelerations.
    for (int i = 0; i < count; ++i) {
        const btMultibodyLink& source = body.getLink(i);
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        const Link& parent = m_links[static_cast<std::size_t>(source.m_parent + 1)];
        Vec aA = parent.accelerationA + link.biasA;
        Vec aL =
            parent.accelerationL + spatial::cross(parent.accelerationA, link.offset) + link.biasL;
        const int dofs = source.m_dofCount;
        btScalar* out = acceleration + 6 + source.m_dofOffset;
        // The force that keeps the coordinate from accelerating: what the inertia asks for along
        // the axis less what the torque supplies. If 7 is asked for and 5 supplied, the hold gives
        // 2. startHolding() compares it with the hold's bounds.
        if (held(i)) {
            out[0] = 0.0;
            m_holds[static_cast<std::size_t>(m_holdOf[static_cast<std::size_t>(i)])].force =
                spatial::dot(link.uA[0], aA) + spatial::dot(link.uL[0], aL) - link.torque[0];
        } else if (dofs == 1) {
            out[0] = link.inverse[0][0] *
                     (link.torque[0] - spatial::dot(link.uA[0], aA) - spatial::dot(link.uL[0], aL));
            aA += link.axisA[0] * out[0];
            aL += link.axisL[0] * out[0];
        } else {
            double rest[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < dofs; ++k) {
                rest[k] =
                    link.torque[k] - spatial::dot(link.uA[k], aA) - spatial::dot(link.uL[k], aL);
            }
            for (int k = 0; k < dofs; ++k) {
                out[k] = 0.0;
                for (int j = 0; j < dofs; ++j) {
                    out[k] += link.inverse[k][j] * rest[j];
                }
            }
            for (int k = 0; k < dofs; ++k) {
                aA += link.axisA[k] * out[k];
                aL += link.axisL[k] * out[k];
            }
        }
        link.accelerationA = aA;
        link.accelerationL = aL;
    }
    if (m_loops && !m_loops->empty()) {
        closeLoops(body, acceleration);
    }
}

// The accelerations that the forces in m_pushA and m_pushL cause by themselves, without velocity
// terms or joint torques. It runs on the axes, inertias and inverses in m_links, so it must follow
// an evaluation at the same pose with the same joints held. The pushes are used up, as the inward
// sweep adds the links' pushes to their parents'.
void FreeMotion::respond(const btMultiBody& body, btScalar* acceleration)
{
    const int count = body.getNumLinks();
    // Inwards: the pushes, less what the joints' coordinates take, passed on to the parents.
    for (int i = count - 1; i >= 0; --i) {
        const btMultibodyLink& source = body.getLink(i);
        const std::size_t at = static_cast<std::size_t>(i) + 1;
        const std::size_t up = static_cast<std::size_t>(source.m_parent + 1);
        const Link& link = m_links[at];
        Vec forceA = Vec{} - m_pushA[at];
        Vec forceL = Vec{} - m_pushL[at];
        double* torque = &m_respondTorque[3 * static_cast<std::size_t>(i)];
        if (!held(i)) {
            const int dofs = source.m_dofCount;
            for (int k = 0; k < dofs; ++k) {
                torque[k] =
                    -spatial::dot(link.axisA[k], forceA) - spatial::dot(link.axisL[k], forceL);
            }
            for (int k = 0; k < dofs; ++k) {
                double share = 0.0;
                for (int j = 0; j < dofs; ++j) {
                    share += link.inverse[k][j] * torque[j];
                }
                forceA += link.uA[k] * share;
                forceL += link.uL[k] * share;
            }
        }
        m_pushA[up] = m_pushA[up] - forceA - spatial::cross(link.offset, forceL);
        m_pushL[up] = m_pushL[up] - forceL;
    }
    // The base: held, or moved by what reached it under its articulated inertia.
    m_respondA[0] = Vec{};
    m_respondL[0] = Vec{};
    if (!body.hasFixedBase()) {
        freeBase(m_links[0], Vec{} - m_pushA[0], Vec{} - m_pushL[0], m_respondA[0], m_respondL[0]);
    }
    acceleration[0] = m_respondA[0].x;
    acceleration[1] = m_respondA[0].y;
    acceleration[2] = m_respondA[0].z;
    // No ω × v is added as in accelerations(): a push changes the acceleration, not the velocity
    // that term is made of.
    acceleration[3] = m_respondL[0].x;
    acceleration[4] = m_respondL[0].y;
    acceleration[5] = m_respondL[0].z;
    // Outwards: accelerations.
    for (int i = 0; i < count; ++i) {
        const btMultibodyLink& source = body.getLink(i);
        const std::size_t at = static_cast<std::size_t>(i) + 1;
        const std::size_t up = static_cast<std::size_t>(source.m_parent + 1);
        const Link& link = m_links[at];
        Vec aA = m_respondA[up];
        Vec aL = m_respondL[up] + spatial::cross(m_respondA[up], link.offset);
        btScalar* out = acceleration + 6 + source.m_dofOffset;
        const int dofs = source.m_dofCount;
        const double* torque = &m_respondTorque[3 * static_cast<std::size_t>(i)];
        double rest[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < dofs; ++k) {
            rest[k] = held(i)
                          ? 0.0
                          : torque[k] - spatial::dot(link.uA[k], aA) - spatial::dot(link.uL[k], aL);
        }
        for (int k = 0; k < dofs; ++k) {
            out[k] = 0.0;
            for (int j = 0; j < dofs && !held(i); ++j) {
                out[k] += link.inverse[k][j] * rest[j];
            }
        }
        for (int k = 0; k < dofs; ++k) {
            aA += link.axisA[k] * out[k];
            aL += link.axisL[k] * out[k];
        }
        m_respondA[at] = aA;
        m_respondL[at] = aL;
    }
}

// Finds the forces that keep the loops' locked directions from accelerating apart and adds their
// effect to `acceleration`. Each locked direction is a row, respond() gives what a unit force
// along it does, and a linear system yields the forces. Relative accelerations are brought to
// zero, not gaps or speeds, so sides that already drift apart keep their rate.
void FreeMotion::closeLoops(const btMultiBody& body, btScalar* acceleration)
{
    const std::size_t bodies = m_links.size();
    const int dofs = body.getNumDofs() + 6;
    // Where each side's attachment point is and how it moves and accelerates.
    struct Side {
        Link* link = nullptr;
        Vec arm;
        Vec velocity;
        Vec acceleration;
        Vec turning;
        Vec turned;
    };
    // A side in the world has no link: it stays at rest and its frame's axes are used as they are.
    // Index -1 is the base.
    const auto side = [this](int index, const btTransform& frame, Vec* axes) {
        Side s;
        Link* link =
            index == Loop::inWorld ? nullptr : &m_links[static_cast<std::size_t>(index + 1)];
        for (int c = 0; c < 3; ++c) {
            const Vec axis = fromBullet(frame.getBasis().getColumn(c));
            axes[c] = link ? link->turn * axis : axis;
        }
        if (!link) {
            return s;
        }
        s.link = link;
        s.arm = link->turn * fromBullet(frame.getOrigin());
        const Vec& w = link->velocityA;
        s.turning = w;
        s.turned = link->accelerationA;
        s.velocity = link->velocityL + spatial::cross(w, s.arm);
        // The acceleration of the attachment point itself: ω × v turns the spatial acceleration
        // into the centre of mass's, and the arm adds its turning and centripetal terms. At ω = 3
        // about z and an arm of 0.5 along x, the last is 4.5 towards the centre.
        s.acceleration = link->accelerationL + spatial::cross(w, link->velocityL) +
                         spatial::cross(link->accelerationA, s.arm) +
                         spatial::cross(w, spatial::cross(w, s.arm));
        return s;
    };
    m_loopRows.clear();
    m_loopForces.clear();
    for (const Loop& loop : *m_loops) {
        Vec axes1[3];
        Vec axes2[3];
        const Side one = side(loop.link1, loop.frame1, axes1);
        const Side two = side(loop.link2, loop.frame2, axes2);
        for (int k = 0; k < 6; ++k) {
            if (!loop.locked[k]) {
                continue;
            }
            // Entries 0 to 2 lock travel along the second side's axes and 3 to 5 turning about
            // them, so k = 4 is turning about axis 1.
            const Vec& d = axes2[k % 3];
            const bool angular = k >= 3;
            const Vec relative = angular ? one.turning - two.turning : one.velocity - two.velocity;
            const Vec accelerated =
                angular ? one.turned - two.turned : one.acceleration - two.acceleration;
            // The rate of change of the row's relative velocity, its direction turning with the
            // second side.
            m_loopForces.push_back(spatial::dot(d, accelerated) +
                                   spatial::dot(spatial::cross(two.turning, d), relative));
            // The sides are pointers into m_links, which must not be resized while the rows are in
            // use; their distance from its start is the index into the pushes and responses.
            m_loopRows.push_back(
                {one.link, two.link, angular, d, one.arm, two.arm, spatial::dot(d, relative)});
        }
    }
    const std::size_t rows = m_loopRows.size();
    m_responses.assign(rows * static_cast<std::size_t>(dofs), 0.0);
    m_coupling.assign(rows * rows, 0.0);
    m_pushA.resize(bodies);
    m_pushL.resize(bodies);
    m_respondA.resize(bodies);
    m_respondL.resize(bodies);
    m_respondTorque.assign(3 * bodies, 0.0);
    // What a row's force does along a row: the relative acceleration of its points.
    const auto along = [this](const LoopRow& row) {
        const auto at = [this](const Link* link, const Vec& arm) {
            if (!link) {
                return Vec{};
            }
            const std::size_t i = static_cast<std::size_t>(link - m_links.data());
            return m_respondL[i] + spatial::cross(m_respondA[i], arm);
        };
        const auto turn = [this](const Link* link) {
            return link ? m_respondA[static_cast<std::size_t>(link - m_links.data())] : Vec{};
        };
        return row.angular
                   ? spatial::dot(row.direction, turn(row.side1) - turn(row.side2))
                   : spatial::dot(row.direction, at(row.side1, row.arm1) - at(row.side2, row.arm2));
    };
    // Row r pushes its two sides with unit strength in opposite directions, and the answers along
    // the rows fill column r of the coupling matrix. The pushes are cleared first because
    // respond() leaves its sums in them.
    for (std::size_t r = 0; r < rows; ++r) {
        const LoopRow& row = m_loopRows[r];
        std::fill(m_pushA.begin(), m_pushA.end(), Vec{});
        std::fill(m_pushL.begin(), m_pushL.end(), Vec{});
        const auto push = [this, &row](Link* link, const Vec& arm, double sign) {
            if (!link) {
                return;
            }
            const std::size_t i = static_cast<std::size_t>(link - m_links.data());
            if (row.angular) {
                m_pushA[i] += row.direction * sign;
            } else {
                m_pushL[i] += row.direction * sign;
                m_pushA[i] += spatial::cross(arm, row.direction) * sign;
            }
        };
        push(row.side1, row.arm1, 1.0);
        push(row.side2, row.arm2, -1.0);
        respond(body, &m_responses[r * static_cast<std::size_t>(dofs)]);
        for (std::size_t s = 0; s < rows; ++s) {
            m_coupling[s * rows + r] = along(m_loopRows[s]);
        }
    }
    // The forces that take the rows' accelerations to zero.
    for (double& bias : m_loopForces) {
        bias = -bias;
    }
    // Solved in place: the negated accelerations go in and the forces come out. A single row with
    // a coupling of 0.5 that would accelerate by 3 gets a force of -6.
    eliminate(m_coupling, m_loopForces, rows);
    const std::vector<double>& f = m_loopForces;
    // Nonzero when a loop's sides still move against each other along a row; the energy check must
    // count this as work and not as an error.
    m_loopPower = 0.0;
    for (std::size_t r = 0; r < rows; ++r) {
        m_loopPower += f[r] * m_loopRows[r].speed;
        for (int q = 0; q < dofs; ++q) {
            acceleration[q] +=
                f[r] *
                m_responses[r * static_cast<std::size_t>(dofs) + static_cast<std::size_t>(q)];
        }
    }
}

// Evaluates stage 0 and decides which holds last. All start as held; the first whose force is out
// of bounds is let go, such as 7 against -5 and 5, and the evaluation is repeated, since letting
// go changes the forces on the others. None is taken back, so n holds need at most n + 1
// evaluations, and the choice stands for the part's later stages.
void FreeMotion::startHolding(const btMultiBody& body, const btQuaternion& worldToBase,
                              const btScalar* velocity, btScalar* acceleration)
{
    for (Holding& holding : m_holds) {
        holding.held = true;
    }
    for (;;) {
        accelerations(body, worldToBase, velocity, acceleration);
        const auto out = std::find_if(m_holds.begin(), m_holds.end(), [](const Holding& h) {
            return h.held && (h.force < h.hold.lower || h.force > h.hold.upper);
        });
        if (out == m_holds.end()) {
            return;
        }
        out->held = false;
    }
}

// The power of the holds and loops at the latest evaluation, so it must be read before the next
// one. A held joint at rest adds nothing; one that keeps a speed adds force times speed.
double FreeMotion::holdingPower(const btMultiBody& body, const btScalar* velocity) const
{
    // Without loops closeLoops() does not run, and m_loopPower may be left from an earlier call.
    double power = m_loops && !m_loops->empty() ? m_loopPower : 0.0;
    for (const Holding& holding : m_holds) {
        if (holding.held) {
            power += holding.force * velocity[6 + body.getLink(holding.hold.link).m_dofOffset];
        }
    }
    return power;
}

// Returns the number of parts that worked, or 0 with the body put back at its start. On success
// the velocities are advanced and `displacement` holds the motion. The body's positions are still
// at the start if one part was enough but already moved if there were more, so the caller must
// tell the two apart by the result. `parts` must be positive: from 1 with a `maxParts` of 8, the
// tries are 1, 2, 4 and 8.
int FreeMotion::integrate(btMultiBody& body, double timeStep, int parts, int maxParts, Pace& pace,
                          btAlignedObjectArray<btScalar>& displacement,
                          const std::vector<Hold>& holds, const std::vector<Loop>& loops)
{
    m_loops = &loops;
    m_holds.clear();
    m_holdOf.assign(static_cast<std::size_t>(body.getNumLinks()), -1);
    for (const Hold& hold : holds) {
        // Joints with other than one coordinate are passed over: the force of a hold is a single
        // number along axis 0.
        if (body.getLink(hold.link).m_dofCount == 1) {
            m_holdOf[static_cast<std::size_t>(hold.link)] = static_cast<int>(m_holds.size());
            m_holds.push_back({hold});
        }
    }
    keep(body);
    int result = 0;
    for (; parts <= maxParts && result == 0; parts *= 2) {
        // A failed try has already added to these, so they start afresh with each one.
        m_strayed = 0.0;
        for (Holding& holding : m_holds) {
            holding.impulse = 0.0;
        }
        if (integrateInParts(body, timeStep, parts, pace, displacement)) {
            result = parts;
        } else {
            // Needed even after a single part, since advance() applies its change of velocity
            // before it reports failure.
            restore(body);
        }
    }
    // After a failure the impulses belong to a motion that was taken back, so zero is handed out.
    for (const Holding& holding : m_holds) {
        *holding.hold.impulse = result ? holding.impulse : 0.0;
    }
    m_holds.clear();
    m_holdOf.clear();
    m_loops = nullptr;
    return result;
}

// A single part leaves the positions alone and may skip the energy check through `pace`. Several
// parts move the body as they go and pass no pace, so each one that runs is checked.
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
    for (int part = 0; part < parts; ++part) {
        if (!advance(body, timeStep / parts, nullptr, m_part)) {
            return false;
        }
        // m_part is already a displacement, hence a time of 1. The move also refreshes the links'
        // cached frames, from which the next part starts.
        body.stepPositionsMultiDof(1.0, nullptr, &m_part[0]);
        for (int k = 0; k < displacement.size(); ++k) {
            displacement[k] += m_part[k];
        }
    }
    return true;
}

// Stores the state at the start of the whole step, apart from m_start and m_frames: advance()
// overwrites those at each part, and a failure in a later part must still lead back to the
// beginning.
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

// Puts back what keep() stored, the cached frames included, because follow() reads those and not
// the joint positions.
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
    const int dofs = body.getNumDofs() + 6;
    // Velocities are put back as a difference: with 5 kept and 8 now, -3 is added.
    m_part.resize(dofs);
    for (int k = 0; k < dofs; ++k) {
        m_part[k] = m_keptVelocities[k] - body.getVelocityVector()[k];
    }
    body.applyDeltaVeeMultiDof(&m_part[0], 1.0);
}

// One Runge-Kutta part. It changes the body's velocities but not its positions, whose change is
// returned in `displacement`. It returns false if a coordinate is too fast for the part or the
// energy strays too far; the velocities have changed then too, so the caller must restore them.
bool FreeMotion::advance(btMultiBody& body, double timeStep, Pace* pace,
                         btAlignedObjectArray<btScalar>& displacement)
{
    const int dofs = body.getNumDofs() + 6;
    const int positions = body.getNumPosVars() + 7;
    // Laid out as stepPositionsMultiDof() takes it: the base's quaternion in 0 to 3, its position
    // in 4 to 6, the joints' positions from 7 on.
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
    Energy atStart;
    // The work of the holds' forces over the part.
    double work = 0.0;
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
            // Moves the copy in m_at and leaves the body's own positions alone, but sets the
            // links' cached frames to the stage's pose, which is how accelerations() gets it.
            body.stepPositionsMultiDof(step, &m_at[0], before);
            turn = btQuaternion(m_at[0], m_at[1], m_at[2], m_at[3]);
        }
        if (stage == 0) {
            startHolding(body, turn, speed, a);
            // Copied at once, because the next evaluation clears m_evaluated and does not weigh.
            atStart = m_evaluated;
        } else {
            accelerations(body, turn, speed, a + stage * dofs, false);
        }
        // Work and impulses are summed with the same weights as the motion, so that the work can
        // be set against the change of energy.
        work += weights[stage] * timeStep * holdingPower(body, speed);
        for (Holding& holding : m_holds) {
            holding.impulse += holding.held ? weights[stage] * timeStep * holding.force : 0.0;
        }
    }
    // The fastest and the most accelerated a coordinate is at the part's evaluations and end
    // (the base's travel, 3 to 5, aside).
    double fastest = 0.0;
    double hardest = 0.0;
    // The end velocities take over stage 1's row, and the velocity changes stage 0's row of `a`;
    // this works because coordinate k's stages are read before its entries are overwritten. Stage
    // speeds of 1, 2, 2 and 4 over 0.3 s give a displacement of (1 + 4 + 4 + 4) / 6 × 0.3 = 0.65.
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
    // The last stage left the cached frames at its own pose; they must match the body's unmoved
    // positions even when the check below is skipped.
    restoreFrames(body);
    double strayed = 0.0;
    // With a pace, the check is skipped while speed and acceleration stay within 1.5 times those
    // of a part that passed with much to spare. An error that grows with the fifth power of the
    // speed gains a factor of about 7.6 from that, against the 64 in hand.
    if (!pace || fastest > 1.5 * pace->speed || hardest > 1.5 * pace->acceleration) {
        for (int k = 0; k < positions; ++k) {
            m_at[k] = m_start[k];
        }
        body.stepPositionsMultiDof(1.0, &m_at[0], &displacement[0]);
        const Energy atEnd = energy(body, btQuaternion(m_at[0], m_at[1], m_at[2], m_at[3]),
                                    btVector3(m_at[4], m_at[5], m_at[6]), end);
        restoreFrames(body);
        const double gained =
            std::abs(atEnd.kinetic + atEnd.potential - atStart.kinetic - atStart.potential - work);
        // A value of 1 is the limit. The small constant keeps a body at rest from dividing zero by
        // zero.
        strayed = gained / (tolerance * (atEnd.kinetic + atStart.kinetic) + 1e-12);
        if (pace && strayed < 1.0 / 64.0) {
            *pace = {fastest, hardest};
        }
    }
    body.applyDeltaVeeMultiDof(a, 1.0);
    m_strayed = std::max(m_strayed, strayed);
    // Over a part of 1/60 s the first test admits speeds up to about 188 per second, half a turn
    // in the part; halving the part doubles that.
    return fastest * timeStep < SIMD_PI && strayed <= 1.0;
}

// Returns the links' cached frames to the start of the part, in both of their copies. The
// positions need no such step, since the stages move a copy of them.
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
