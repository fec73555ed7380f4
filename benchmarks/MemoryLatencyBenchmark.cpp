// The machine's cost of one read that depends on the read before, over working sets from 256 KiB
// to 256 MiB: a chain of cache lines in shuffled order, followed link by link. The time per read
// steps up where the set leaves each cache level, and again as it grows past what the address
// translation caches cover. The size ratios of the load and mapping benchmarks compare a size
// whose data stays in the cache with one whose data does not; this program shows how far apart
// the two costs lie on the machine that ran them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <random>
#include <vector>

namespace {

struct alignas(64) Line {
    const Line* next;
};

// The lines of a working set linked in one cycle through all of them, in a fixed shuffled order
// that defeats the hardware's stride prefetchers.
std::vector<Line> shuffledCycle(std::size_t lines)
{
    std::vector<std::size_t> order(lines);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin() + 1, order.end(), std::mt19937_64(1));
    std::vector<Line> cycle(lines);
    for (std::size_t i = 0; i < lines; ++i) {
        cycle[order[i]].next = &cycle[order[(i + 1) % lines]];
    }
    return cycle;
}

void dependentRead(benchmark::State& state)
{
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 10;
    const std::vector<Line> cycle = shuffledCycle(bytes / sizeof(Line));
    // Each iteration follows the whole cycle once, so every line is read once per iteration.
    const Line* at = cycle.data();
    for (auto _ : state) {
        for (std::size_t i = 0; i < cycle.size(); ++i) {
            at = at->next;
        }
        benchmark::DoNotOptimize(at);
    }
    // The inverted rate of reads: the time of one read.
    state.counters["per_read"] =
        benchmark::Counter(static_cast<double>(state.iterations() * cycle.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Working sets in KiB: 256 KiB to 256 MiB, doubling.
BENCHMARK(dependentRead)->RangeMultiplier(2)->Range(256, 256 << 10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
