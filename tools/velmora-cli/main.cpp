// velmora: loads one model file and prints its errors and its evaluated object tree.

#include "CommandLine.h"
#include "EngineView.h"
#include "LoadProgress.h"
#include "SimulationRun.h"
#include "TextFile.h"
#include "ToolContext.h"
#include "ToolLog.h"

#include "kvo/AutoInit.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/VisualMeshFiles.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <linux/mman.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// A one-shot load of a large model spends much of its time faulting in fresh heap pages one
// by one. The heap is grown once, up front, by a generous reserve (which costs nothing until
// touched) and that reserve is marked for huge pages, so it is faulted in 2 MB at a time. The
// reserve starts at a huge-page boundary (the break is moved up to one first). Growing the heap
// writes malloc's records into the first two 2 MB spans before they can be marked, and a span
// with a page faulted in is faulted in page by page from then on: those two are collapsed into
// huge pages at once. Freed memory is kept, as the process ends right after its output.
void reserveHeap()
{
    constexpr std::size_t reserve = std::size_t{512} << 20;
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(reserve * 2));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(hugePage * 16));
    mallopt(M_TOP_PAD, static_cast<int>(reserve));
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    if (sbrk(static_cast<std::intptr_t>(first - start)) == reinterpret_cast<void*>(-1)) {
        return;
    }
    void* volatile block = malloc(hugePage);
    free(block);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (end > first + 2 * hugePage) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
        madvise(reinterpret_cast<void*>(first), 2 * hugePage, MADV_COLLAPSE);
    }
}

const char* phaseName(velmora::Core::Api::LoadPhase phase)
{
    using velmora::Core::Api::LoadPhase;
    switch (phase) {
    case LoadPhase::Parsing:
        return "parsing";
    case LoadPhase::Analysis:
        return "analysis";
    case LoadPhase::Evaluation:
        return "evaluation";
    case LoadPhase::Initialisation:
        return "initialisation and Snap";
    }
    return "";
}

// The window is velmora-view's, beside this program: it alone links the scene graph's viewer.
// Runs it with this command line; a message and exit code 1 when it cannot be run.
int runViewer(char** argv)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string viewer = (self.parent_path() / "velmora-view").string();
    if (!error) {
        argv[0] = const_cast<char*>(viewer.c_str());
        execv(viewer.c_str(), argv);
    }
    std::cerr << "velmora: cannot run " << viewer << ": "
              << (error ? error.message() : std::strerror(errno)) << '\n';
    return 1;
}

// Nothing follows the output, so the process ends at once and hands all its memory back
// together, instead of freeing the loaded model piece by piece. A run that logged an error
// fails, whatever else went right.
[[noreturn]] void endRun(int exitCode)
{
    if (velmora::cli::errorLogged()) {
        exitCode = 1;
    }
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

// A URDF robot description is no model file: a model imports it. Says so, with the import
// that would load it, for a FILE that ends in ".urdf" (in any case); false for any other.
bool refuseUrdf(const std::string& modelFile)
{
    const std::filesystem::path path(modelFile);
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".urdf") {
        return false;
    }
    std::cerr << "velmora: " << modelFile
              << " is a URDF robot description, not a model file: a model imports it, as in\n"
                 "    import @\""
              << path.filename().string()
              << "\" as Robots.Robot\n"
                 "in a model file beside it, where a member of that type in a Physics3D.System "
                 "places the robot\n";
    return true;
}

int usageError(const std::string& message)
{
    std::cerr << "velmora: " << message << "\n\n" << velmora::cli::usageText;
    return 2;
}

// Writes all of `text` to standard output; exit code 1 with a message when that fails (a full
// disk, a closed pipe), else 0.
int writeOutput(std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
        return 0;
    }
    std::cerr << "velmora: cannot write the output: " << std::strerror(errno) << '\n';
    return 1;
}

// Writes the mapped top assembly as model text to the export file, or to standard output for
// "-"; a value model text cannot hold or a file that cannot be written is a message and exit
// code 1.
int exportModel(const velmora::cli::CommandLine& commandLine, kvoSDK::Simulation& simulation,
                const kvoSDK::AssemblyRef& assembly)
{
    std::string text;
    try {
        kvovelmora::KvoToVelmoraMapper exporter(
            &simulation, kvovelmora::KvoToVelmoraTrimeshMode::INLINE,
            commandLine.precision.value_or(velmora::cli::defaultExportPrecision));
        text = exporter.assemblyToVelmora(assembly);
        if (*commandLine.exportFile != "-") {
            velmora::cli::writeTextFile(*commandLine.exportFile, text);
            return 0;
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "velmora: " << e.what() << '\n';
        return 1;
    }
    return writeOutput(text);
}

// Maps the loaded model into an initialised engine whose steps the physics backend makes, and
// gives what the engine mode asks for: the errors alone (the check), the engine view, the
// simulation's lines as they are written, or the export; a model with errors gets neither of the
// last two. The errors are the load's, then the mapper's.
int runEngine(const velmora::cli::CommandLine& commandLine,
              velmora::Core::Api::VelmoraContext& context,
              const std::shared_ptr<velmora::Core::Object>& root)
{
    static kvo::AutoInit engine;
    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    simulation->setPhysicsBackend(velmora::cli::makePhysicsBackend(commandLine));
    if (commandLine.timeStep)
        simulation->setTimeStep(*commandLine.timeStep);
    std::optional<kvovelmora::Result> result;
    try {
        result.emplace(kvovelmora::mapToResult(simulation.get(), context, root, nullptr,
                                               commandLine.modelFile));
    } catch (const std::exception& e) {
        velmora::cli::printErrors(context, context.getErrors(), commandLine.maxErrors);
        std::cerr << "velmora: " << e.what() << '\n';
        return 1;
    }
    velmora::cli::printErrors(context, result->errors(), commandLine.maxErrors);
    simulation->add(result->assembly().get());
    int exitCode = result->errors().empty() && root ? 0 : 1;
    if (commandLine.check) {
        // The visual meshes that the view could not read are warned of as the view does.
        kvovelmora::warnUnreadVisualMeshes(context.getAllObjects());
        return exitCode;
    }
    if (commandLine.engine) {
        std::ostringstream view;
        velmora::cli::printEngineView(*result->assembly(), view);
        return writeOutput(view.str()) == 0 ? exitCode : 1;
    }
    if (commandLine.exportFile) {
        if (exitCode != 0) {
            std::cerr << "velmora: nothing exported, as the model has errors\n";
            return exitCode;
        }
        return exportModel(commandLine, *simulation, result->assembly());
    }
    if (exitCode != 0) {
        std::cerr << "velmora: nothing simulated, as the model has errors\n";
        return exitCode;
    }
    std::optional<velmora::cli::LoadProgress> progress;
    if (isatty(STDERR_FILENO)) {
        progress.emplace(stderr, std::chrono::seconds(1));
        progress->enter("simulation");
    }
    try {
        const bool written = velmora::cli::runSimulation(
            *simulation, *result->assembly(), *commandLine.simulateSeconds, commandLine.every,
            [](const std::string& line) { return writeOutput(line) == 0; });
        return written ? exitCode : 1;
    } catch (const kvoSDK::StepError& e) {
        std::cerr << "velmora: " << e.what() << '\n';
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace velmora;
    cli::CommandLine commandLine;
    try {
        commandLine = cli::parseCommandLine({argv + 1, argv + argc});
    } catch (const std::invalid_argument& e) {
        return usageError(e.what());
    }
    if (commandLine.help)
        return writeOutput(cli::usageText);
    if (commandLine.version)
        return writeOutput("velmora " VELMORA_VERSION "\n");
    if (refuseUrdf(commandLine.modelFile))
        return 1;
    if (commandLine.view)
        return runViewer(argv);

    // Standard output carries the object tree alone: the library's log lines go to standard
    // error, beside the errors.
    try {
        cli::useToolLog(commandLine.logLevel);
    } catch (const std::runtime_error& e) {
        return usageError(std::string("--log-level ") + e.what());
    }

    reserveHeap();
    // The check maps the model as the engine modes do, so that it fails where they would.
    const bool engineMode = commandLine.check || commandLine.engine ||
                            commandLine.simulateSeconds || commandLine.exportFile;
    // The context lives until the process ends: its objects and trees are never released one
    // by one (see the end).
    auto& context = *cli::makeToolContext(commandLine, engineMode).release();
    std::shared_ptr<Core::Object> root;
    std::string tree;
    std::optional<std::string> raised;
    try {
        {
            // Someone watching a terminal learns which phase a long load is in.
            std::optional<cli::LoadProgress> progress;
            if (isatty(STDERR_FILENO)) {
                progress.emplace(stderr, std::chrono::seconds(1));
                context.setPhaseListener(
                    [&progress](Core::Api::LoadPhase phase) { progress->enter(phaseName(phase)); });
            }
            root =
                Core::Api::loadModelFromFile(commandLine.modelFile, commandLine.modelName, context);
        }
        // A model with errors prints its errors alone.
        if (root && !engineMode && !context.hasErrors())
            tree = root->toJson(Core::toolTreeForm) + '\n';
    } catch (const std::bad_alloc&) {
        raised = "out of memory";
    } catch (const std::exception& e) {
        // A load that raises (a native's runtime error, an unreadable file) still leaves the
        // errors reported before it: they come first, then the raised text.
        raised = e.what();
    }

    int exitCode = 1;
    if (engineMode && !raised) {
        endRun(runEngine(commandLine, context, root));
    }
    cli::printErrors(context, context.getErrors(), commandLine.maxErrors);
    if (raised) {
        std::cerr << "velmora: " << *raised << '\n';
    } else {
        exitCode = context.hasErrors() || !root ? 1 : 0;
        if (writeOutput(tree) != 0)
            exitCode = 1;
    }
    endRun(exitCode);
}
