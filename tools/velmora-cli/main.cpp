// velmora: loads one model file and prints its errors and its evaluated object tree.

#include "CommandLine.h"

#include "velmora/ErrorFormatter.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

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

    // The context lives until the process ends: its objects and trees are never released one
    // by one (see the end).
    auto& context = *new Core::Api::VelmoraContext(commandLine.bundlePaths);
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
