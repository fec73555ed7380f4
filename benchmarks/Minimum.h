#pragma once

// The minimum over repetitions is the figure least disturbed by other work on the machine: each
// benchmark reports it beside the median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora::benchmarks {

inline void reportMinimum(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ComputeStatistics("min", [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
    });
}

// The sizes N, 4N and 16N of a benchmark whose time should grow linearly with its size, with the
// minimum beside the median.
inline benchmark::internal::Benchmark* linearSizes(benchmark::internal::Benchmark* benchmark,
                                                   std::int64_t n)
{
    benchmark->Arg(n)->Arg(4 * n)->Arg(16 * n)->Complexity(benchmark::oN);
    reportMinimum(benchmark);
    return benchmark;
}

} // namespace velmora::benchmarks
