// velmora-bundlegen: writes the C++ classes, trait interfaces, factories, native glue and
// registration of one bundle from its model files, analysed with those of its dependencies.
//
//   velmora-bundlegen --model <bundle model dir> --output <dir> [--dependency <model dir>]...
//                     [--directives <generator.txt>] [--stamp <file>]
//
// Exits with 1 after printing the analysis errors or the declaration it cannot generate; then
// nothing is written.

#include "BundleModel.h"
#include "CodeWriter.h"
#include "Directives.h"
#include "OutputFiles.h"

#include "velmora/DocumentContext.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/FindBundle.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace velmora;

// An empty directory means that the required option was not given; parseOptions refuses that
// before the options reach run.
struct Options {
    fs::path modelDirectory;
    fs::path outputDirectory;
    std::vector<std::string> dependencies;
    std::optional<fs::path> directives;
    std::optional<fs::path> stamp;
};

// Takes the arguments in pairs of option and value. A repeated --dependency adds to the list,
// while for the other options the last value wins.
Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            throw std::invalid_argument("option " + option + " needs a value");
        }
        const std::string value = argv[++i];
        if (option == "--model") {
            // run compares this path with the bundle's directory and takes relative paths from it
            // by text alone, so parts such as "a/../b" have to be resolved first.
            options.modelDirectory = fs::absolute(value).lexically_normal();
        } else if (option == "--output") {
            options.outputDirectory = value;
        } else if (option == "--dependency") {
            options.dependencies.push_back(fs::absolute(value).lexically_normal().string());
        } else if (option == "--directives") {
            options.directives = value;
        } else if (option == "--stamp") {
            options.stamp = value;
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    if (options.modelDirectory.empty() || options.outputDirectory.empty()) {
        throw std::invalid_argument("--model and --output are required");
    }
    return options;
}

// Also answers whether there were errors. run uses that after the analysis, where it is the only
// test; after a failed parse the result is already known.
bool printErrors(const Core::Api::VelmoraContext& context)
{
    ErrorFormatter formatter;
    for (const auto& error : context.getErrors()) {
        std::cerr << formatter.format(*error) << '\n';
    }
    return context.hasErrors();
}

// The steps build on each other: parse, analyse, build the model, apply the directives, write.
// Files are written only after all the text exists, so a refusal in an earlier step leaves the
// output directory as it was.
int run(const Options& options)
{
    Core::Api::VelmoraContext context(options.dependencies);
    auto bundle = Bundle::FindBundle::findBundleFrom(options.modelDirectory / "config.velmora");
    // The bundle found must have its config in the requested directory itself; otherwise code
    // would be generated for a different bundle.
    if (!bundle || bundle->configPath.parent_path() != options.modelDirectory) {
        std::cerr << "velmora-bundlegen: no config.velmora in " << options.modelDirectory.string()
                  << '\n';
        return 1;
    }
    if (!Core::Api::parseBundle(context, *bundle)) {
        printErrors(context);
        return 1;
    }
    Core::Api::analyze(context, nullptr);
    if (printErrors(context)) {
        return 1;
    }

    std::vector<std::pair<DocPtr, bool>> documents;
    std::vector<std::string> modelFiles;
    for (const auto& documentContext : context.getDocuments()) {
        // Documents of the dependencies go into the model too, marked as not own, so that its
        // classes can refer to theirs. Only the bundle's own files are listed for a source.
        const bool own = documentContext->bundle->name == bundle->name;
        documents.emplace_back(documentContext->document, own);
        if (own) {
            modelFiles.push_back(
                documentContext->path.lexically_relative(options.modelDirectory).generic_string());
        }
    }
    // Sorted so that the list does not depend on the order in which the documents were loaded.
    std::sort(modelFiles.begin(), modelFiles.end());
    auto model =
        BundleGen::buildBundleModel(bundle->name, documents, options.modelDirectory.string());
    // A path to a file that does not exist counts as no directives, so a caller can pass it for
    // every bundle.
    if (options.directives && fs::exists(*options.directives)) {
        BundleGen::applyDirectives(options.directives->string(), model);
    }
    const auto files = BundleGen::writeBundle(model, modelFiles);
    BundleGen::writeOutputFiles(options.outputDirectory, files);
    if (options.stamp) {
        // Comes after the output files, so a run that stops earlier writes no stamp.
        std::ofstream(*options.stamp, std::ios::trunc) << "generated\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const auto options = parseOptions(argc, argv);
        if (options.stamp) {
            // Removed before the work starts, so that the stamp of an earlier run does not remain
            // when this one fails.
            fs::remove(*options.stamp);
        }
        return run(options);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
