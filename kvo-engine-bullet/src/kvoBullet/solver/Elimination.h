#pragma once

#include <cstddef>
#include <vector>

namespace kvoBullet {

// Solves k x = f for the `rows` by `rows` matrix `k` (row by row, overwritten) by elimination in
// order, x written over f: a row whose pivot vanishes beside the largest diagonal entry (it
// repeats what the rows before it hold) gets 0. For the coupling of a joint's rows through the
// bodies they move, which is symmetric and positive semi-definite.
void eliminate(std::vector<double>& k, std::vector<double>& f, std::size_t rows);

} // namespace kvoBullet
