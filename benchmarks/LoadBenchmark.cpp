// Time and throughput of tokenizing, parsing, the whole load (parse, analysis, ordering,
// evaluation, initialisation) and releasing a loaded context, over generated models at sizes N,
// 4N, 16N and 64N. Each benchmark also fits the growth of its time to O(N): the whole load must
// stay linear in the model size.

#include "GeneratedModels.h"
#include "Minimum.h"
#include "SteadyHeap.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Lexer.h"
#include "velmora/Parser.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

// Whether a load registers the built-in bundles first.
enum class Bundles { None, Builtin };

// A fresh context loads the text; empty with the benchmark marked failed when the load
// reported errors.
std::unique_ptr<velmora::Core::Api::VelmoraContext> load(benchmark::State& state,
                                                         const std::string& text, Bundles bundles)
{
    auto context = std::make_unique<velmora::Core::Api::VelmoraContext>(std::vector<std::string>{});
    if (bundles == Bundles::Builtin) {
        velmora::registerBuiltinBundles(*context);
    }
    const auto root = velmora::Core::Api::loadModelFromString(text, std::nullopt, *context);
    if (!root || context->hasErrors()) {
        state.SkipWithError("the generated model did not load without errors");
        return nullptr;
    }
    return context;
}

// The whole load: parse, analysis, ordering, evaluation and initialisation (with the built-in
// bundles: their registration and the parsing and analysis of their model files too). Releasing
// the context afterwards is timed apart (releasing), as a program pays it once, at its end.
void loading(benchmark::State& state, Generator generate, Bundles bundles)
{
    const auto text = generate(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto context = load(state, text, bundles);
        if (!context) {
            break;
        }
        state.PauseTiming();
        context.reset();
        state.ResumeTiming();
    }
    finish(state, text);
}

// Releasing a loaded context: its objects, analysis and syntax trees.
void releasing(benchmark::State& state, Generator generate)
{
    const auto text = generate(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto context = load(state, text, Bundles::None);
        state.ResumeTiming();
        if (!context) {
            break;
        }
        context.reset();
    }
    finish(state, text);
}

// Each timed release waits for an untimed load; a fixed count keeps the run short.
constexpr benchmark::IterationCount releasingIterations = 20;

benchmark::internal::Benchmark* withMinimum(benchmark::internal::Benchmark* benchmark)
{
    velmora::benchmarks::reportMinimum(benchmark);
    return benchmark->Unit(benchmark::kMillisecond);
}

// Sizes N, 4N, 16N and 64N.
template <std::int64_t N>
void sizes(benchmark::internal::Benchmark* benchmark)
{
    withMinimum(benchmark->Arg(N)->Arg(4 * N)->Arg(16 * N)->Arg(64 * N)->Complexity(benchmark::oN));
}

#define VELMORA_LOAD_BENCHMARKS(name, generator, n)                                                \
    BENCHMARK_CAPTURE(tokenizing, name, generator)->Apply(sizes<n>);                               \
    BENCHMARK_CAPTURE(parsing, name, generator)->Apply(sizes<n>);                                  \
    BENCHMARK_CAPTURE(loading, name, generator, Bundles::None)->Apply(sizes<n>);                   \
    BENCHMARK_CAPTURE(releasing, name, generator)->Apply(sizes<n>)->Iterations(releasingIterations)

VELMORA_LOAD_BENCHMARKS(many_models, velmora::benchmarks::manyModels, 100);
VELMORA_LOAD_BENCHMARKS(assembly_first, velmora::benchmarks::assemblyFirst, 100);
VELMORA_LOAD_BENCHMARKS(dependency_chain, velmora::benchmarks::dependencyChain, 250);
VELMORA_LOAD_BENCHMARKS(wide_model, velmora::benchmarks::wideModel, 125);
VELMORA_LOAD_BENCHMARKS(deep_inheritance, velmora::benchmarks::deepInheritance, 4);

// What the built-in bundles add to a load: a small model calling Math natives with them,
// against a model of the same size without them.
void builtinProbe(benchmark::internal::Benchmark* benchmark)
{
    withMinimum(benchmark->Arg(10));
}

BENCHMARK_CAPTURE(loading, math_with_builtin_bundles, velmora::benchmarks::mathModel,
                  Bundles::Builtin)
    ->Apply(builtinProbe);
BENCHMARK_CAPTURE(loading, same_size_without_bundles, velmora::benchmarks::plainModel,
                  Bundles::None)
    ->Apply(builtinProbe);

// The same for a Physics3D system with one rigid body, against a model of as many lines.
void systemProbe(benchmark::internal::Benchmark* benchmark)
{
    withMinimum(benchmark->Arg(1));
}

BENCHMARK_CAPTURE(loading, system_with_builtin_bundles, velmora::benchmarks::systemModel,
                  Bundles::Builtin)
    ->Apply(systemProbe);
BENCHMARK_CAPTURE(loading, system_size_without_bundles, velmora::benchmarks::plainSystemModel,
                  Bundles::None)
    ->Apply(systemProbe);

// The load the velmora tool runs on the many_models text at 64N: the built-in bundles registered,
// as the tool registers them. The in-process figure the tool's run time is held against.
void toolProbe(benchmark::internal::Benchmark* benchmark)
{
    withMinimum(benchmark->Arg(6400));
}

BENCHMARK_CAPTURE(loading, many_models_with_builtin_bundles, velmora::benchmarks::manyModels,
                  Bundles::Builtin)
    ->Apply(toolProbe);

} // namespace

int main(int argc, char** argv)
{
    return velmora::benchmarks::runInSteadyHeap(argc, argv);
}
