#pragma once

// The minimum over repetitions is the figure least disturbed by other work on the machine: each
// benchmark reports it beside the median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace velmora::benchmarks {

inline void reportMinimum(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ComputeStatistics("min", [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
    });
}

} // namespace velmora::benchmarks
