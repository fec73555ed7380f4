// Time and throughput of tokenizing, parsing and the whole load (parse, analysis, ordering,
// evaluation, initialisation) over generated models at sizes N, 4N and 16N. Each benchmark also
// fits the growth of its time to O(N): the whole load must stay linear in the model size.

#include "GeneratedModels.h"

#include "velmora/ErrorReporter.h"
#include "velmora/Lexer.h"
#include "velmora/Parser.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using Generator = std::string (*)(std::size_t);

void finish(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void tokenizing(benchmark::State& state, Generator generate)
{
    const auto text = generate(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        velmora::ErrorReporter reporter;
        benchmark::DoNotOptimize(velmora::tokenize(text.data(), text.size(), "<bench>", reporter));
    }
    finish(state, text);
}

void parsing(benchmark::State& state, Generator generate)
{
    const auto text = generate(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        velmora::ErrorReporter reporter;
        benchmark::DoNotOptimize(velmora::Parser::parse(text, "<bench>", reporter));
    }
    finish(state, text);
}

void loading(benchmark::State& state, Generator generate)
{
    const auto text = generate(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        velmora::Core::Api::VelmoraContext context({});
        const auto root = velmora::Core::Api::loadModelFromString(text, std::nullopt, context);
        if (!root || context.hasErrors()) {
            state.SkipWithError("the generated model did not load without errors");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    finish(state, text);
}

// Sizes N, 4N and 16N.
template <std::int64_t N>
void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(N)->Arg(4 * N)->Arg(16 * N)->Complexity(benchmark::oN)->Unit(
        benchmark::kMillisecond);
}

#define VELMORA_LOAD_BENCHMARKS(name, generator, n) \
    BENCHMARK_CAPTURE(tokenizing, name, generator)->Apply(sizes<n>); \
    BENCHMARK_CAPTURE(parsing, name, generator)->Apply(sizes<n>); \
    BENCHMARK_CAPTURE(loading, name, generator)->Apply(sizes<n>)

VELMORA_LOAD_BENCHMARKS(many_models, velmora::benchmarks::manyModels, 100);
VELMORA_LOAD_BENCHMARKS(dependency_chain, velmora::benchmarks::dependencyChain, 250);
VELMORA_LOAD_BENCHMARKS(wide_model, velmora::benchmarks::wideModel, 125);
VELMORA_LOAD_BENCHMARKS(deep_inheritance, velmora::benchmarks::deepInheritance, 4);

} // namespace

BENCHMARK_MAIN();
