/*
 * Reduces the matrix to upper triangular form without swapping rows, marking pivots too small to
 * divide by, then finds the unknowns from the last row up.
 */
#include "kvoBullet/solver/Elimination.h"

#include <algorithm>

namespace kvoBullet {

void eliminate(std::vector<double>& k, std::vector<double>& f, std::size_t rows)
{
    double largest = 0.0;
    for (std::size_t r = 0; r < rows; ++r) {
        largest = std::max(largest, k[r * rows + r]);
    }
    std::vector<bool> dropped(rows, false);
    for (std::size_t p = 0; p < rows; ++p) {
        const double pivot = k[p * rows + p];
        // With `k` {2, 2, 2, 2} and `f` {4, 4} the second pivot falls to 0 and the answer is {2,
        // 0}.
        if (pivot <= 1e-9 * largest) {
            dropped[p] = true;
            continue;
        }
        for (std::size_t r = p + 1; r < rows; ++r) {
            const double factor = k[r * rows + p] / pivot;
            for (std::size_t c = p; c < rows; ++c) {
                k[r * rows + c] -= factor * k[p * rows + c];
            }
            f[r] -= factor * f[p];
        }
    }
    for (std::size_t p = rows; p-- > 0;) {
        if (dropped[p]) {
            // The rows above may still hold entries in this column: zero makes them add nothing.
            f[p] = 0.0;
            continue;
        }
        double rest = f[p];
        for (std::size_t c = p + 1; c < rows; ++c) {
            rest -= k[p * rows + c] * f[c];
        }
        f[p] = rest / k[p * rows + p];
    }
}

} // namespace kvoBullet
