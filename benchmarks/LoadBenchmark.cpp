// Time and throughput of tokenizing, parsing, the whole load (parse, analysis, ordering,
// evaluation, initialisation), releasing a loaded context and refusing a chain of models too
// deep to load, over generated models at sizes N, 4N, 16N and 64N. Each benchmark also fits the
// growth of its time to O(N): the whole load must stay linear in the model size. Besides, what
// the built-in bundles add to a load and the load of the WAM scene, each on a process's first
// load and on a later one.

#include "GeneratedModels.h"
#include "Minimum.h"
#include "SteadyHeap.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Lexer.h"
#include "velmora/Parser.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// A load that must be refused, and the release of its context: marked failed when the load
// reports no error.
void refusing(benchmark::State& state, Generator generate)
{
    const auto text = generate(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        velmora::Core::Api::VelmoraContext context(std::vector<std::string>{});
        const auto root = velmora::Core::Api::loadModelFromString(text, std::nullopt, context);
        if (root || !context.hasErrors()) {
            state.SkipWithError("the generated model was not refused");
            break;
        }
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
// A chain far deeper than a load takes is refused before any work that grows faster than it.
BENCHMARK_CAPTURE(refusing, too_deep_chain, velmora::benchmarks::tooDeepChain)->Apply(sizes<625>);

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

// A process's first load, which reads, parses and analyses the built-in bundles (the bundles
// shared by the loads before are released ahead of each), or a later one, which finds them.
enum class Load { First, Later };

void prepare(Load load)
{
    if (load == Load::First) {
        velmora::Core::Api::releaseSharedBundles();
    }
}

double millisecondsOf(benchmark::State& state, const std::string& text, Bundles bundles)
{
    const auto start = std::chrono::steady_clock::now();
    const auto context = load(state, text, bundles);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return context ? elapsed.count() : -1.0;
}

// The built-in bundles' share of a load: a one-line system loaded with them, less a two-line
// plain model loaded without them. Both loads are reported too (with, without).
void builtinOverhead(benchmark::State& state, Load kind)
{
    const std::string system = "Scene is Physics3D.System\n";
    const std::string plain = "Scene:\n    speed is Real: 1\n";
    prepare(Load::Later);
    millisecondsOf(state, system, Bundles::Builtin);
    double with = 0;
    double without = 0;
    for (auto _ : state) {
        prepare(kind);
        const double withBundles = millisecondsOf(state, system, Bundles::Builtin);
        const double withoutBundles = millisecondsOf(state, plain, Bundles::None);
        if (withBundles < 0 || withoutBundles < 0) {
            break;
        }
        state.SetIterationTime((withBundles - withoutBundles) / 1e3);
        with += withBundles;
        without += withoutBundles;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["with_ms"] = with / iterations;
    state.counters["without_ms"] = without / iterations;
}

// The WAM scene of the examples (its URDF robot imported by the URDF plug-in), loaded from its
// file into a fresh context with the built-in bundles; the context's release is not timed.
void wamScene(benchmark::State& state, Load kind)
{
    using velmora::Core::Api::VelmoraContext;
    const auto loadScene = [&state] {
        auto context = std::make_unique<VelmoraContext>(std::vector<std::string>{});
        velmora::registerBuiltinBundles(*context);
        velmora::Plugins::Urdf::registerUrdfPlugin(*context);
        const auto root =
            velmora::Core::Api::loadModelFromFile(VELMORA_WAM_SCENE, std::nullopt, *context);
        if (!root || context->hasErrors()) {
            state.SkipWithError("the WAM scene did not load without errors");
            context.reset();
        }
        return context;
    };
    auto context = loadScene();
    for (auto _ : state) {
        state.PauseTiming();
        context.reset();
        prepare(kind);
        state.ResumeTiming();
        context = loadScene();
        if (!context) {
            break;
        }
    }
}

void loadProbe(benchmark::internal::Benchmark* benchmark)
{
    withMinimum(benchmark);
}

BENCHMARK_CAPTURE(builtinOverhead, first, Load::First)->UseManualTime()->Apply(loadProbe);
BENCHMARK_CAPTURE(builtinOverhead, later, Load::Later)->UseManualTime()->Apply(loadProbe);
BENCHMARK_CAPTURE(wamScene, first, Load::First)->Apply(loadProbe);
BENCHMARK_CAPTURE(wamScene, later, Load::Later)->Apply(loadProbe);

} // namespace

int main(int argc, char** argv)
{
    return velmora::benchmarks::runInSteadyHeap(argc, argv);
}
