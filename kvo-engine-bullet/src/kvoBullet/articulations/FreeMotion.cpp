/*
 * Evaluates how a jointed tree of bodies accelerates under its applied forces and its own turning,
 * with one outward, one inward and one more outward sweep over the links. The sweeps share
 * `m_links`, where the base sits at index 0 and link i at i + 1, so a parent index of -1 lands on
 * the base. The inward sweep leaves articulated inertias there, and the loop closing reuses them
 * to find what unit forces do. It therefore has to follow an evaluation of the same body. Holds
 * are tried at a part's start and dropped where their force leaves its range, and energy and power
 * are worked out for the caller's check of the integration.
 */
#include "kvoBullet/articulations/FreeMotion.h"

#include "kvoBullet/articulations/SpatialMath.h"
#include "kvoBullet/solver/Elimination.h"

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
    // Starts as the link's own inertia and grows by what its children pass in. `a`, `b` and `c`
    // stay as they were before the link's own joint takes its part, since the inward sweep reduces
    // copies.
    Sym a; // articulated inertia
    Mat b;
    Sym c;
    // Kept after the inward sweep: the outward sweep and `respond` both read them.
    Vec uA[3]; // inertia times axes
    Vec uL[3];
    // Just the leading block of the joint's coordinate count is written, and nothing while the
    // joint is held, so readers must check `held` first.
    double inverse[3][3]; // of axesᵀ inertia axes
    double torque[3];     // joint torque less what the bias force takes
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
    // A count of 0 (a fixed joint) matches no case and leaves `out` untouched, which is fine
    // because loops over the coordinates then read none of it. The block must have an inverse.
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
        // For [[4, 1], [1, 2]] the determinant is 7 and the inverse [[2/7, -1/7], [-1/7, 4/7]].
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

// Defined here, where `Link` is complete: the header just declares it, and the vector `m_links`
// needs the whole type to destroy its elements.
FreeMotion::FreeMotion() = default;
FreeMotion::~FreeMotion() = default;

// Sets the frame and velocities but not the position, which the callers fill in themselves because
// they take it from different places.
void FreeMotion::startAt(Link& base, const btQuaternion& worldToBase, const btScalar* velocity)
{
    const Mat toBase =
        spatial::rotation(worldToBase.x(), worldToBase.y(), worldToBase.z(), worldToBase.w());
    // The quaternion turns world to base while `turn` goes from link to world, so the rows become
    // columns.
    base.turn = {{{toBase.r[0].x, toBase.r[1].x, toBase.r[2].x},
                  {toBase.r[0].y, toBase.r[1].y, toBase.r[2].y},
                  {toBase.r[0].z, toBase.r[1].z, toBase.r[2].z}}};
    base.velocityA = {velocity[0], velocity[1], velocity[2]};
    base.velocityL = {velocity[3], velocity[4], velocity[5]};
}

// Solves a·angular + b·linear = -forceA and bᵀ·angular + c·linear = -forceL by eliminating the
// angular half first. The minus signs come from the forces being bias forces: with b zero, mass 2
// and forceL (0, -10, 0), the linear acceleration is (0, 5, 0). `a` and the reduced matrix must
// both be invertible.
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
    // A vector times a Bullet matrix on its right is the transpose applied to the vector, so this
    // is bᵀ a⁻¹ n - f.
    const btVector3 travel = reduced.inverse() * ((turning * n) * b - f);
    linear = fromBullet(travel);
    angular = fromBullet(turning * (-n - b * travel));
}

// Reads the parent's frame and velocities, so the parent must have been followed (or started, for
// the base) before the link.
void FreeMotion::follow(const btMultibodyLink& source, const Link& parent, const btScalar* velocity,
                        Link& link)
{
    const btQuaternion& q = source.m_cachedRotParentToThis;
    // The cached rotation goes from parent to link, so its transpose is what chains onto the
    // parent's link-to-world turn.
    link.turn = spatial::timesTranspose(parent.turn, spatial::rotation(q.x(), q.y(), q.z(), q.w()));
    // The cached vector is in the link's own frame, hence the link's turn and not the parent's.
    link.offset = link.turn * fromBullet(source.m_cachedRVector);
    link.position = parent.position + link.offset;
    link.jointA = Vec{};
    link.jointL = Vec{};
    // Joint speeds start after six base entries, which are present in the layout for a fixed base
    // too.
    const btScalar* speeds = velocity + 6 + source.m_dofOffset;
    for (int k = 0; k < source.m_dofCount; ++k) {
        link.axisA[k] = link.turn * fromBullet(source.getAxisTop(k));
        link.axisL[k] = link.turn * fromBullet(source.getAxisBottom(k));
        link.jointA += link.axisA[k] * speeds[k];
        link.jointL += link.axisL[k] * speeds[k];
    }
    const Vec& w = parent.velocityA;
    link.velocityA = w + link.jointA;
    // The parent's turning carries the link's centre along: turning at 3 about z with an offset of
    // (2, 0, 0) adds (0, 6, 0).
    link.velocityL = parent.velocityL + spatial::cross(w, link.offset) + link.jointL;
}

// Takes the base's position as an argument, so it can weigh a place the body has not been moved
// to, and skips the inertia sweeps. It overwrites the frames and velocities in `m_links`, so
// `respond` must not be called after it without a new evaluation.
FreeMotion::Energy FreeMotion::energy(const btMultiBody& body, const btQuaternion& worldToBase,
                                      const btVector3& basePosition, const btScalar* velocity)
{
    const int count = body.getNumLinks();
    m_links.resize(static_cast<std::size_t>(count) + 1);
    Energy energy;
    const auto add = [&energy](const Link& link, double mass, const btVector3& moments,
                               const btVector3& force) {
        // The moments are along the link's principal axes, so the angular velocity is turned into
        // that frame, where the inertia is diagonal.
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
        follow(source, m_links[static_cast<std::size_t>(source.m_parent + 1)], velocity, link);
        add(link, source.m_mass, source.m_inertiaLocal, source.m_appliedForce);
    }
    return energy;
}

// `velocity` and `acceleration` both hold six base entries and then the joint coordinates. Besides
// the accelerations, a call refreshes the held joints' forces, the loops' power and `m_evaluated`,
// so whatever is needed from one evaluation must be read before the next.
void FreeMotion::accelerations(const btMultiBody& body, const btQuaternion& worldToBase,
                               const btScalar* velocity, btScalar* acceleration, bool weigh)
{
    const int count = body.getNumLinks();
    m_links.resize(static_cast<std::size_t>(count) + 1);
    // A body's own inertia and the force its motion and the applied forces ask for.
    Energy& energy = m_evaluated;
    // Reset even when `weigh` is false, so an unweighed evaluation leaves zeros here and not the
    // energy of an earlier one.
    energy = Energy{};
    // A body's own inertia and the force its motion and the applied forces ask for, and its
    // energy.
    const auto own = [&energy, weigh](Link& link, double mass, const btVector3& moments,
                                      const btVector3& force, const btVector3& torque) {
        link.a = spatial::turned(link.turn, fromBullet(moments));
        link.b = Mat{};
        link.c = Sym{mass, mass, mass, 0.0, 0.0, 0.0};
        const Vec& w = link.velocityA;
        const Vec momentum = link.a * w;
        link.forceA = spatial::cross(w, momentum) - fromBullet(torque);
        // The sweeps use spatial accelerations, which leave out the turn of the linear velocity,
        // so that part appears as a force: mass 2, w (0, 0, 3) and velocity (4, 0, 0) give (0, 24,
        // 0).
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
    // The body's own base position goes into the potential, so the energy weighed is right just
    // when the evaluation is of where the body stands.
    base.position = fromBullet(body.getBasePos());
    own(base, body.getBaseMass(), body.getBaseInertia(), body.getBaseForce(), body.getBaseTorque());
    for (int i = 0; i < count; ++i) {
        const btMultibodyLink& source = body.getLink(i);
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        follow(source, m_links[static_cast<std::size_t>(source.m_parent + 1)], velocity, link);
        // The rate at which the joint's motion changes because its axes turn and travel with the
        // link. Using the link's velocity or the parent's carried to the same point gives the same
        // result, as the joint's motion crossed with itself cancels.
        link.biasA = spatial::cross(link.velocityA, link.jointA);
        link.biasL = spatial::cross(link.velocityL, link.jointA) +
                     spatial::cross(link.velocityA, link.jointL);
        own(link, source.m_mass, source.m_inertiaLocal, source.m_appliedForce,
            source.m_appliedTorque);
    }

    // Inwards: articulated inertias and forces, each passed on to the parent.
    for (int i = count - 1; i >= 0; --i) {
        // Children have higher indices than their parents, so going down the indices means a link
        // has received its children's shares before its own inertia is used.
        const btMultibodyLink& source = body.getLink(i);
        Link& link = m_links[static_cast<std::size_t>(i) + 1];
        Link& parent = m_links[static_cast<std::size_t>(source.m_parent + 1)];
        const int dofs = source.m_dofCount;
        for (int k = 0; k < dofs; ++k) {
            // Done for held joints too: the force of a hold is worked out from these and from
            // `torque` in the outward sweep.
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
        // The copies above are reduced by what the joint gives way to, so the parent feels just
        // the remainder.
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
            // A lone link of mass 2 sliding along y has uL (0, 2, 0) and an inverse of 0.5, so
            // c.yy falls from 2 to 0: along the slide the parent feels none of its mass.
            c -= spatial::symmetricOuter(link.uL[0], wL);
            // What acts on the joint reaches the parent as a reaction: in the slide above, a joint
            // force of 10 along y adds 10 to the bias force, which pushes the parent back the
            // other way.
            forceA += wA * link.torque[0];
            forceL += wL * link.torque[0];
        } else {
            // Joints with two or three coordinates come here, and so do fixed ones, for which the
            // loops do nothing and the whole inertia and force pass on.
            double coupling[3][3];
            for (int k = 0; k < dofs; ++k) {
                for (int j = 0; j < dofs; ++j) {
                    coupling[k][j] = spatial::dot(link.axisA[k], link.uA[j]) +
                                     spatial::dot(link.axisL[k], link.uL[j]);
                }
            }
            invert(coupling, dofs, link.inverse);
            for (int k = 0; k < dofs; ++k) {
                Vec wA;
                Vec wL;
                double share = 0.0;
                for (int j = 0; j < dofs; ++j) {
                    const double g = link.inverse[k][j];
                    wA += link.uA[j] * g;
                    wL += link.uL[j] * g;
                    share += g * link.torque[j];
                }
                // A single k's term need not be symmetric, but the sum over k is, because the
                // inverse is; that is why the result fits a `Sym`.
                a -= spatial::symmetricOuter(link.uA[k], wA);
                b -= spatial::outer(link.uA[k], wL);
                c -= spatial::symmetricOuter(link.uL[k], wL);
                forceA += link.uA[k] * share;
                forceL += link.uL[k] * share;
            }
        }
        if (source.m_parent < 0 && body.hasFixedBase()) {
            // A fixed base takes nothing on.
            continue;
        }
        // The parent does not know of the joint's velocity product, so the force it asks for is
        // added here. This uses the reduced inertia and comes before the shift, while everything
        // is still about the link's own centre.
        forceA += a * link.biasA + b * link.biasL;
        forceL += spatial::transposeTimes(b, link.biasA) + c * link.biasL;
        // Moved from the link's centre of mass to the parent's: with d̃ the cross product by the
        // offset, a - b d̃ + d̃ bᵀ - d̃ c d̃, b + d̃ c and c.
        const Vec& d = link.offset;
        Mat bd;
        Mat cd;
        const Vec cRows[3] = {{c.xx, c.xy, c.xz}, {c.xy, c.yy, c.yz}, {c.xz, c.yz, c.zz}};
        for (int row = 0; row < 3; ++row) {
            // A row of b d̃ is that row of b crossed with d, which saves building d̃ as a matrix.
            bd.r[row] = spatial::cross(b.r[row], d);
            cd.r[row] = spatial::cross(cRows[row], d);
        }
        const Vec dcd[3] = {cd.r[2] * d.y - cd.r[1] * d.z, cd.r[0] * d.z - cd.r[2] * d.x,
                            cd.r[1] * d.x - cd.r[0] * d.y};
        // d̃ bᵀ is minus the transpose of b d̃, hence the doubled diagonal and the mirrored pairs.
        // With b zero, mass 2 and an offset of (3, 0, 0), this adds 18 to yy and zz and nothing to
        // xx, the parallel axis rule.
        parent.a +=
            Sym{a.xx - 2.0 * bd.r[0].x - dcd[0].x,       a.yy - 2.0 * bd.r[1].y - dcd[1].y,
                a.zz - 2.0 * bd.r[2].z - dcd[2].z,       a.xy - bd.r[0].y - bd.r[1].x - dcd[0].y,
                a.xz - bd.r[0].z - bd.r[2].x - dcd[0].z, a.yz - bd.r[1].z - bd.r[2].y - dcd[1].z};
        parent.b += b;
        // c is symmetric, so d̃ c is minus the transpose of c d̃: the columns of `cd` are
        // subtracted.
        parent.b -= Mat{{{cd.r[0].x, cd.r[1].x, cd.r[2].x},
                         {cd.r[0].y, cd.r[1].y, cd.r[2].y},
                         {cd.r[0].z, cd.r[1].z, cd.r[2].z}}};
        parent.c += c;
        // A force at the link's centre also turns the parent about its own, by the offset crossed
        // with the force.
        parent.forceA += forceA + spatial::cross(d, forceL);
        parent.forceL += forceL;
    }

    // The base: held, or free under its articulated inertia.
    if (body.hasFixedBase()) {
        // Zeros here start the outward sweep, and the six base entries are written so that the
        // caller never integrates old values.
        base.accelerationA = Vec{};
        base.accelerationL = Vec{};
        for (int k = 0; k < 6; ++k) {
            acceleration[k] = 0.0;
        }
    } else {
        // The result is a spatial acceleration. For the force-free body of mass 2 with bias (0,
        // 24, 0) it is (0, -12, 0), and the term added below, (0, 12, 0), brings it to zero: the
        // body keeps its velocity.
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
        // The parent's acceleration moved to this link's centre, as if the joint's coordinates did
        // not accelerate; the joint adds its part further down.
        Vec aA = parent.accelerationA + link.biasA;
        Vec aL =
            parent.accelerationL + spatial::cross(parent.accelerationA, link.offset) + link.biasL;
        const int dofs = source.m_dofCount;
        btScalar* out = acceleration + 6 + source.m_dofOffset;
        if (held(i)) {
            out[0] = 0.0;
            // The force that leaves the coordinate no acceleration. A link at rest on a vertical
            // slide, pulled down by 20, has a torque term of -20, so on a still parent the hold
            // takes 20.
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
                // Taken for the whole joint before `aA` and `aL` change below, since the
                // coordinates are solved together.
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
    // Last, because the loops need the finished accelerations of the links and the inertias of the
    // sweep.
    if (m_loops && !m_loops->empty()) {
        closeLoops(body, acceleration);
    }
}

// The same sweeps as in `accelerations`, without velocities or applied forces, so a push costs no
// new inertias. The pushes are used up: parents' entries gather their children's shares, and the
// caller must refill them before another call.
void FreeMotion::respond(const btMultiBody& body, btScalar* acceleration)
{
    const int count = body.getNumLinks();
    // Inwards: the pushes, less what the joints' coordinates take, passed on to the parents.
    for (int i = count - 1; i >= 0; --i) {
        const btMultibodyLink& source = body.getLink(i);
        const std::size_t at = static_cast<std::size_t>(i) + 1;
        const std::size_t up = static_cast<std::size_t>(source.m_parent + 1);
        const Link& link = m_links[at];
        // Bias forces are what the inertia must counter, so a push enters with its sign reversed.
        Vec forceA = Vec{} - m_pushA[at];
        Vec forceL = Vec{} - m_pushL[at];
        double* torque = &m_respondTorque[3 * static_cast<std::size_t>(i)];
        // A held joint passes the push on whole and leaves its torque slots unset; the outward
        // sweep does not read them.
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
        // The same shift to the parent's centre as in `accelerations`, with the sign turned back
        // from bias force to push.
        m_pushA[up] = m_pushA[up] - forceA - spatial::cross(link.offset, forceL);
        m_pushL[up] = m_pushL[up] - forceL;
    }
    // The base: held, or moved by what reached it under its articulated inertia.
    m_respondA[0] = Vec{};
    m_respondL[0] = Vec{};
    // On a fixed base the pushes that reached index 0 are dropped and its response stays zero.
    if (!body.hasFixedBase()) {
        freeBase(m_links[0], Vec{} - m_pushA[0], Vec{} - m_pushL[0], m_respondA[0], m_respondL[0]);
    }
    // No turn of the velocity is added here: this is a change to accelerations that already
    // contain it.
    acceleration[0] = m_respondA[0].x;
    acceleration[1] = m_respondA[0].y;
    acceleration[2] = m_respondA[0].z;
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

// Finds one force per locked axis such that together they cancel the relative acceleration of the
// loops' two sides. A unit force is tried on each row, its effect on all rows gives the matrix to
// solve, and the same responses, scaled by the forces found, are added to the accelerations.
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
    const auto side = [this](int index, const btTransform& frame, Vec* axes) {
        Side s;
        // The world must be told apart before indexing: -1 is the base and maps to 0, while
        // `inWorld` (-2) would fall before the first element.
        Link* link =
            index == Loop::inWorld ? nullptr : &m_links[static_cast<std::size_t>(index + 1)];
        for (int c = 0; c < 3; ++c) {
            const Vec axis = fromBullet(frame.getBasis().getColumn(c));
            axes[c] = link ? link->turn * axis : axis;
        }
        // A side in the world keeps the zero velocities and accelerations of a new `Side`.
        if (!link) {
            return s;
        }
        s.link = link;
        s.arm = link->turn * fromBullet(frame.getOrigin());
        const Vec& w = link->velocityA;
        s.turning = w;
        s.turned = link->accelerationA;
        s.velocity = link->velocityL + spatial::cross(w, s.arm);
        // The true acceleration of the attachment point: w × velocity undoes the spatial form, and
        // the last term points towards the axis. With w (0, 0, 3) and an arm of (2, 0, 0) that
        // term is (-18, 0, 0).
        s.acceleration = link->accelerationL + spatial::cross(w, link->velocityL) +
                         spatial::cross(link->accelerationA, s.arm) +
                         spatial::cross(w, spatial::cross(w, s.arm));
        return s;
    };
    // Rebuilt at each evaluation: the directions turn with the links, and the rows point into
    // `m_links`, which a resize could move.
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
            // Both halves use the second side's axes: k = 1 is travel along axis 1, k = 4 is
            // turning about the same axis.
            const Vec& d = axes2[k % 3];
            const bool angular = k >= 3;
            const Vec relative = angular ? one.turning - two.turning : one.velocity - two.velocity;
            const Vec accelerated =
                angular ? one.turned - two.turned : one.acceleration - two.acceleration;
            // The rate of change of the row's relative velocity, its direction turning with the
            // second side.
            m_loopForces.push_back(spatial::dot(d, accelerated) +
                                   spatial::dot(spatial::cross(two.turning, d), relative));
            m_loopRows.push_back(
                {one.link, two.link, angular, d, one.arm, two.arm, spatial::dot(d, relative)});
        }
    }
    const std::size_t rows = m_loopRows.size();
    // One run of `dofs` values per row, base entries included, so row r starts at r times `dofs`.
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
            // The rows keep pointers to links; the distance from the start of the array gives the
            // index shared by the push and response arrays.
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
    for (std::size_t r = 0; r < rows; ++r) {
        const LoopRow& row = m_loopRows[r];
        // Cleared for each row because `respond` leaves the gathered pushes of the row before in
        // them.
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
                // A force off the centre of mass also turns the body. The two sides get opposite
                // signs, so a row pushes them apart or together without a net force.
                m_pushA[i] += spatial::cross(arm, row.direction) * sign;
            }
        };
        push(row.side1, row.arm1, 1.0);
        push(row.side2, row.arm2, -1.0);
        respond(body, &m_responses[r * static_cast<std::size_t>(dofs)]);
        for (std::size_t s = 0; s < rows; ++s) {
            // Entry (s, r) is what a unit force on row r does along row s, so one response fills a
            // column.
            m_coupling[s * rows + r] = along(m_loopRows[s]);
        }
    }
    // The forces that take the rows' accelerations to zero.
    for (double& bias : m_loopForces) {
        bias = -bias;
    }
    // The negated accelerations go in as the right-hand side, and the forces are read back from
    // the same vector.
    eliminate(m_coupling, m_loopForces, rows);
    const std::vector<double>& f = m_loopForces;
    m_loopPower = 0.0;
    for (std::size_t r = 0; r < rows; ++r) {
        // Force times the relative speed along the row: zero when the sides move together,
        // otherwise work that the energy check has to count.
        m_loopPower += f[r] * m_loopRows[r].speed;
        for (int q = 0; q < dofs; ++q) {
            // The response to a force is proportional to it, so the unit responses can be scaled
            // and summed without another sweep.
            acceleration[q] +=
                f[r] *
                m_responses[r * static_cast<std::size_t>(dofs) + static_cast<std::size_t>(q)];
        }
    }
}

// Begins with all holds on and lets go of the first one out of range, then evaluates again,
// because a release changes the load on the others. A released hold is not taken back within the
// call, so n holds need at most n + 1 evaluations, and the last one describes the final set.
void FreeMotion::startHolding(const btMultiBody& body, const btQuaternion& worldToBase,
                              const btScalar* velocity, btScalar* acceleration)
{
    for (Holding& holding : m_holds) {
        holding.held = true;
    }
    for (;;) {
        accelerations(body, worldToBase, velocity, acceleration);
        const auto out = std::find_if(m_holds.begin(), m_holds.end(), [](const Holding& h) {
            // `held` is tested first because a released hold keeps the force of an earlier
            // evaluation. The limits themselves still hold: with a range of -5 to 5, a force of 5
            // stays and 5.1 is let go.
            return h.held && (h.force < h.hold.lower || h.force > h.hold.upper);
        });
        if (out == m_holds.end()) {
            return;
        }
        out->held = false;
    }
}

// Uses forces left by the last evaluation, so `velocity` should be the one that evaluation was
// given.
double FreeMotion::holdingPower(const btMultiBody& body, const btScalar* velocity) const
{
    // Without loops `m_loopPower` may be left from an earlier integration, so it is not read.
    double power = m_loops && !m_loops->empty() ? m_loopPower : 0.0;
    // The flag stands in the loop's condition so that an articulation without joint torques skips
    // the walk over its links.
    for (int i = 0; m_jointTorques && i < body.getNumLinks(); ++i) {
        const btMultibodyLink& link = body.getLink(i);
        for (int k = 0; k < link.m_dofCount; ++k) {
            power += link.m_jointTorque[k] * velocity[6 + link.m_dofOffset + k];
        }
    }
    for (const Holding& holding : m_holds) {
        if (holding.held) {
            // A hold stops acceleration, not motion, so it can do work: a force of 20 on a
            // coordinate moving at 0.1 gives a power of 2. A held joint has one coordinate, so its
            // offset is enough.
            power += holding.force * velocity[6 + body.getLink(holding.hold.link).m_dofOffset];
        }
    }
    return power;
}

} // namespace kvoBullet
