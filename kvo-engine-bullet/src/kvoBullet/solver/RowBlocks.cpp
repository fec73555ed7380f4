#include "kvoBullet/solver/RowBlocks.h"
#include "kvoBullet/solver/KineticEnergy.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvoBullet {
namespace {

// Solves the leading `n` rows of `m` x = `rhs` in place for each of the right-hand sides
// (Gaussian elimination with partial pivoting); false when singular.
template <int count>
bool solveDense(double m[maxBlockRows][maxBlockRows], double* const (&rhs)[count], int n)
{
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row) {
            if (std::abs(m[row][col]) > std::abs(m[pivot][col])) {
                pivot = row;
            }
        }
        if (!(std::abs(m[pivot][col]) > 0.0)) {
            return false;
        }
        std::swap(m[pivot], m[col]);
        for (double* side : rhs) {
            std::swap(side[pivot], side[col]);
        }
        for (int row = col + 1; row < n; ++row) {
            const double factor = m[row][col] / m[col][col];
            for (int k = col; k < n; ++k) {
                m[row][k] -= factor * m[col][k];
            }
            for (double* side : rhs) {
                side[row] -= factor * side[col];
            }
        }
    }
    for (double* side : rhs) {
        for (int row = n - 1; row >= 0; --row) {
            for (int k = row + 1; k < n; ++k) {
                side[row] -= m[row][k] * side[k];
            }
            side[row] /= m[row][row];
        }
    }
    return true;
}

} // namespace

bool solveBoxed(const double m[maxBlockRows][maxBlockRows], const double* rhs, const double* lower,
                const double* upper, int n, double* x)
{
    // From impulses within their bounds (each as near nothing as they let it be), each round
    // solves the rows not held at a bound, the held ones' impulses moved to the right-hand side,
    // and moves the impulses towards that solution only as far as they stay within their bounds:
    // the row that reaches its bound first is held there (stepBounded()). Where none does, a held
    // row the others ask more of than its bound gives is let go (releasable()).
    bool held[maxBlockRows] = {};
    for (int i = 0; i < n; ++i) {
        x[i] = std::clamp(0.0, lower[i], upper[i]);
        held[i] = !(lower[i] < upper[i]);
    }
    const auto entry = [&m](std::size_t i, std::size_t j) { return m[i][j]; };
    for (std::size_t round = 0; round < boxedRounds(n); ++round) {
        int index[maxBlockRows];
        int free = 0;
        for (int i = 0; i < n; ++i) {
            if (!held[i]) {
                index[free++] = i;
            }
        }
        double reduced[maxBlockRows][maxBlockRows];
        double solution[maxBlockRows];
        for (int r = 0; r < free; ++r) {
            solution[r] = rhs[index[r]];
            for (int i = 0; i < n; ++i) {
                if (held[i]) {
                    solution[r] -= m[index[r]][i] * x[i];
                }
            }
            for (int c = 0; c < free; ++c) {
                reduced[r][c] = m[index[r]][index[c]];
            }
        }
        double* const solutions[] = {solution};
        if (!solveDense(reduced, solutions, free)) {
            return false;
        }
        const long first = stepBounded(index, free, solution, lower, upper, x);
        if (first >= 0) {
            held[first] = true;
            continue;
        }
        const long loose = releasable(entry, rhs, lower, upper, x, held, n);
        if (loose < 0) {
            return true;
        }
        held[loose] = false;
    }
    return true;
}

double motionEnergy(const btSolverBody& body)
{
    const btRigidBody* original = body.m_originalBody;
    if (!original || !(original->getInvMass() > 0.0)) {
        return 0.0;
    }
    return twiceKineticEnergy(
        *original, body.m_linearVelocity + body.m_externalForceImpulse + body.m_deltaLinearVelocity,
        body.m_angularVelocity + body.m_externalTorqueImpulse + body.m_deltaAngularVelocity,
        body.m_worldTransform.getBasis());
}

bool withinAsks(double before, double after, const double* asks, const double* own, int n)
{
    double ask = 0.0;
    for (int i = 0; i < n; ++i) {
        if (asks[i] > 0.0 && own[i] > 0.0) {
            ask = std::max(ask, asks[i] * asks[i] / own[i]);
        }
    }
    return after <= (1.0 + gainShare) * before + asksFactor * asksFactor * ask;
}

bool solveUnbounded(const double m[maxBlockRows][maxBlockRows], double* const (&rhs)[2], int n)
{
    double copy[maxBlockRows][maxBlockRows];
    for (int i = 0; i < n; ++i) {
        std::copy(m[i], m[i] + n, copy[i]);
    }
    return solveDense(copy, rhs, n);
}

} // namespace kvoBullet
