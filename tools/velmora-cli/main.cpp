// velmora: loads one model file and prints its errors and its evaluated object tree.

#include "CommandLine.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <linux/mman.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    using namespace velmora;
    cli::CommandLine commandLine;
    try {
        commandLine = cli::parseCommandLine({argv + 1, argv + argc});
    } catch (const std::invalid_argument& e) {
        std::cerr << "velmora: " << e.what() << "\n\n" << cli::usageText;
        return 2;
    }
    if (commandLine.help) {
        std::cout << cli::usageText;
        return 0;
    }

    reserveHeap();
    // Standard output carries the object tree alone: the library's log lines go to standard
    // error, beside the errors.
    spdlog::set_default_logger(spdlog::stderr_color_mt("velmora"));
    // The context lives until the process ends: its objects and trees are never released one
    // by one (see the end).
    auto& context = *new Core::Api::VelmoraContext(commandLine.bundlePaths);
    registerBuiltinBundles(context);
    Plugins::Urdf::registerUrdfPlugin(context);
    if (commandLine.uuidNamespace)
        context.setUuidv5Namespace(*commandLine.uuidNamespace);
    std::shared_ptr<Core::Object> root;
    std::optional<std::string> raised;
    try {
        root = Core::Api::loadModelFromFile(commandLine.modelFile, commandLine.modelName, context);
    } catch (const std::exception& e) {
        // A load that raises (a native's runtime error, an unreadable file) still leaves the
        // errors reported before it: they come first, then the raised text.
        raised = e.what();
    }

    ErrorFormatter formatter;
    for (const auto& error : context.getErrors())
        std::cerr << formatter.format(*error) << '\n';
    int exitCode = 1;
    if (raised) {
        std::cerr << "velmora: " << *raised << '\n';
    } else {
        if (root)
            std::cout << root->toJson(true) << '\n';
        exitCode = context.hasErrors() || !root ? 1 : 0;
    }
    // Nothing follows the output, so the process ends at once and hands all its memory back
    // together, instead of freeing the loaded model piece by piece.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
