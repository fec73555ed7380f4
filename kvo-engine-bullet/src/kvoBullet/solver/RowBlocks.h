#pragma once

#include <BulletDynamics/ConstraintSolver/btSolverBody.h>
#include <LinearMath/btAlignedObjectArray.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kvoBullet {

// Rows of the solver between the same two solver bodies, solved together: the impulses that
// meet every row's target at once, within its bounds, in place of the impulses they carried.
// Row is a contact row or a joint's row on solver bodies (btSolverConstraint or
// btMultiBodySolverConstraint without articulations). Solving rows one after the other, as the
// solver's sweeps do, converges slowly where they pull a body each their own way (a joint holding
// a light body far from its centre of mass turns it at every row) and tips a face landing on
// another towards the row taken first.
//
// A row that reaches its bound as the impulses move towards the block's solution is held there
// and the rest are solved again (stepBounded()), until the rows not held meet their targets; a
// held row that the others then ask more of than its bound lets it give is let go again
// (releasable()). Where the rows hold more than their bodies can move along (a face touching at four
// points), each row's mixing is stiffened by a trace of its own inverse mass, which picks the
// impulses that share the load evenly.
//
// Contacts' rows may ask the impossible of their bodies together, as a joint's rows never do: a
// body wedged between two needles, asked to leave one while the other holds it from moving that
// way, meets both rows only by a motion across them far faster than either asks, which the
// block's solution takes with huge opposing impulses (a hull of 2.6 kg at 1 ms, its rows asking
// at most 0.6 m/s, took 33,000 N s from each of two needles and left at 45 m/s and 820 rad/s).
// A block of contacts that leaves its bodies with more kinetic energy than they had without its
// rows, beyond what its most demanding row's ask accounts for (withinAsks()), is not taken: its
// rows keep the impulses they carried, and the sweeps solve them one after the other, each
// within its bounds, as they solve rows that meet no blow.
inline constexpr int maxBlockRows = 16;

// What a block's rows are: one joint's, which hold one relation of its bodies, or contacts.
enum class Block { joint, contacts };

// The rows' impulses solved together; false, nothing changed, when the block's equations are
// singular or its contacts ask the impossible of their bodies.
template <typename Row>
bool solveTogether(Row* rows, int count, btAlignedObjectArray<btSolverBody>& bodies, Block block);

// How many times the change of velocity its most demanding row asks alone a block of contacts may
// speed its bodies up by, and the share of their kinetic energy it may add beside that. A body
// pushed out of the ground by one corner, or flat, moves no faster than a few times that corner's
// ask (a flat plate's corner, under three); a block rounds a moving body's energy by less than
// 0.4% (measured over the engine's tests, where no block comes near either bound); a wedged
// body thrown by its needles gains thousands of times its rows' asks.
inline constexpr double asksFactor = 8.0;
inline constexpr double gainShare = 0.05;

// Twice the kinetic energy of a solver body's motion in the solve: its velocities with what its
// forces and the impulses applied so far add; none for a body that takes no impulse.
double motionEnergy(const btSolverBody& body);

// Whether a block of contacts that leaves its bodies with twice the kinetic energy `after`,
// where they had `before` without its rows, stays within what its rows ask: `asks` the changes of
// the velocities of its n rows their targets ask, `own` the change of each row's velocity by a
// unit impulse of its own. A row alone adds at most ask² / own to twice the energy.
bool withinAsks(double before, double after, const double* asks, const double* own, int n);

// The boxed solve of (m + diag(mixing)) x = rhs, lower <= x <= upper, for the leading n rows;
// false when singular.
bool solveBoxed(const double m[maxBlockRows][maxBlockRows], const double* rhs, const double* lower,
                const double* upper, int n, double* x);

// Moves the impulses `x` of the rows index[0], ..., index[free - 1] towards their `solution` (by
// place in `index`) as far as every one stays within its bounds, the row that reaches its bound
// first put on it; that row, or -1 where the whole solution is within the bounds and taken. Moved
// so, the impulses lower the rows' energy all the way (it is convex), and a solve never gives the
// bodies more than its rows' targets ask: taken whole and the rows beyond their bounds put back
// on them one after the other, the others kept what the rows past their bounds had pushed them
// to, and a face landing on a corner was flung off at tens of kilometres a second.
template <typename Index>
long stepBounded(const Index* index, std::size_t free, const double* solution, const double* lower,
                 const double* upper, double* x)
{
    double reach = 1.0;
    long first = -1;
    for (std::size_t r = 0; r < free; ++r) {
        const double target = solution[r];
        const double now = x[index[r]];
        const double bound = std::clamp(target, lower[index[r]], upper[index[r]]);
        if (bound != target && (bound - now) / (target - now) < reach) {
            reach = (bound - now) / (target - now);
            first = static_cast<long>(r);
        }
    }
    for (std::size_t r = 0; r < free; ++r) {
        x[index[r]] += reach * (solution[r] - x[index[r]]);
    }
    if (first < 0) {
        return -1;
    }
    const auto row = index[first];
    x[row] = std::clamp(solution[first], lower[row], upper[row]);
    return static_cast<long>(row);
}

// Of the rows held at a bound (`held`; those whose bounds meet aside), the one whose impulse moved
// off it lowers the rows' energy the most, the others' impulses asking more of it than the bound
// lets it give; -1 for none. Coupling(i, j) is the change of row i's velocity by a unit impulse of
// row j.
template <typename Coupling, typename Held>
long releasable(const Coupling& coupling, const double* rhs, const double* lower,
                const double* upper, const double* x, const Held* held, std::size_t n)
{
    long best = -1;
    double most = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!held[i] || !(lower[i] < upper[i])) {
            continue;
        }
        double residual = -rhs[i];
        double scale = std::abs(rhs[i]);
        for (std::size_t j = 0; j < n; ++j) {
            const double term = coupling(i, j) * x[j];
            residual += term;
            scale += std::abs(term);
        }
        const double pull = x[i] > lower[i] ? residual : -residual;
        if (pull > 1e-10 * scale && pull > most) {
            most = pull;
            best = static_cast<long>(i);
        }
    }
    return best;
}

// The most rounds of a boxed solve of n rows: each holds a row or lets one go.
constexpr std::size_t boxedRounds(std::size_t n)
{
    return 4 * n + 4;
}

// The solve of m x = rhs for the leading n rows, without bounds, for two right-hand sides at once
// (solved in place, in one elimination); false when singular.
bool solveUnbounded(const double m[maxBlockRows][maxBlockRows], double* const (&rhs)[2], int n);

// The passes over rows call these for every row they visit: kept inline at any optimisation.
template <typename Row>
[[gnu::always_inline]] inline double rowVelocity(const Row& row, const btSolverBody& a,
                                                 const btSolverBody& b)
{
    return row.m_contactNormal1.dot(a.m_deltaLinearVelocity) +
           row.m_relpos1CrossNormal.dot(a.m_deltaAngularVelocity) +
           row.m_contactNormal2.dot(b.m_deltaLinearVelocity) +
           row.m_relpos2CrossNormal.dot(b.m_deltaAngularVelocity);
}

template <typename Row>
[[gnu::always_inline]] inline void applyImpulse(const Row& row, btSolverBody& a, btSolverBody& b,
                                                double impulse)
{
    a.internalApplyImpulse(row.m_contactNormal1 * a.internalGetInvMass(), row.m_angularComponentA,
                           impulse);
    b.internalApplyImpulse(row.m_contactNormal2 * b.internalGetInvMass(), row.m_angularComponentB,
                           impulse);
}

template <typename Row>
bool solveTogether(Row* rows, int count, btAlignedObjectArray<btSolverBody>& bodies, Block block)
{
    btSolverBody& a = bodies[rows[0].m_solverBodyIdA];
    btSolverBody& b = bodies[rows[0].m_solverBodyIdB];
    double m[maxBlockRows][maxBlockRows];
    double rhs[maxBlockRows] = {};
    double lower[maxBlockRows] = {};
    double upper[maxBlockRows] = {};
    // The change of row i's velocity by a unit impulse of row j, from the bodies as the other
    // rows leave them.
    for (int i = 0; i < count; ++i) {
        applyImpulse(rows[i], a, b, -rows[i].m_appliedImpulse);
    }
    for (int i = 0; i < count; ++i) {
        rhs[i] = rowVelocity(rows[i], a, b);
    }
    for (int j = 0; j < count; ++j) {
        applyImpulse(rows[j], a, b, 1.0);
        for (int i = 0; i < count; ++i) {
            m[i][j] = rowVelocity(rows[i], a, b) - rhs[i];
        }
        applyImpulse(rows[j], a, b, -1.0);
    }
    // The change of each row's velocity by a unit impulse of its own.
    double own[maxBlockRows];
    for (int i = 0; i < count; ++i) {
        const Row& row = rows[i];
        own[i] = m[i][i];
        const double inverse = row.m_jacDiagABInv > 0.0 ? 1.0 / row.m_jacDiagABInv : 0.0;
        m[i][i] += row.m_cfm * inverse + 1e-9 * m[i][i];
        rhs[i] = row.m_rhs * inverse - rhs[i];
        lower[i] = row.m_lowerLimit;
        upper[i] = row.m_upperLimit;
    }
    double impulses[maxBlockRows];
    if (!solveBoxed(m, rhs, lower, upper, count, impulses)) {
        for (int i = 0; i < count; ++i) {
            applyImpulse(rows[i], a, b, rows[i].m_appliedImpulse);
        }
        return false;
    }
    const double before = block == Block::contacts ? motionEnergy(a) + motionEnergy(b) : 0.0;
    for (int i = 0; i < count; ++i) {
        applyImpulse(rows[i], a, b, impulses[i]);
    }
    if (block == Block::contacts &&
        !withinAsks(before, motionEnergy(a) + motionEnergy(b), rhs, own, count)) {
        for (int i = 0; i < count; ++i) {
            applyImpulse(rows[i], a, b, rows[i].m_appliedImpulse - impulses[i]);
        }
        return false;
    }
    for (int i = 0; i < count; ++i) {
        rows[i].m_appliedImpulse = impulses[i];
    }
    return true;
}

} // namespace kvoBullet
