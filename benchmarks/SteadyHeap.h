#pragma once

// Runs the benchmarks of a program whose loads allocate much, with freed memory kept by the
// process. glibc hands freed memory at the top of the heap back to the kernel and serves large
// blocks by mmap, so a loop of large loads faults every page in again on each iteration while
// small loads reuse warm pages. Keeping freed memory makes every size measure the load itself in
// the same steady state.

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace velmora::benchmarks {

inline int runInSteadyHeap(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace velmora::benchmarks
