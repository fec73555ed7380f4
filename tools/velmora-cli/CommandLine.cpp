#include "CommandLine.h"

#include <stdexcept>

namespace velmora::cli {

const char* const usageText =
    "usage: velmora [--model NAME] [--bundle-path DIR]... [--uuid-namespace UUID] FILE\n"
    "\n"
    "Loads the model of FILE (the named one, else the last model of the file) with the\n"
    "bundles it needs, prints its errors one a line to standard error and its evaluated\n"
    "object tree as JSON to standard output. Exits with 1 when any error was reported.\n";

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "-h" || argument == "--help") {
            commandLine.help = true;
        } else if (argument == "--model") {
            commandLine.modelName = value();
        } else if (argument == "--bundle-path") {
            commandLine.bundlePaths.push_back(value());
        } else if (argument == "--uuid-namespace") {
            commandLine.uuidNamespace = value();
        } else if (argument.starts_with("-")) {
            throw std::invalid_argument("unknown option " + argument);
        } else if (commandLine.modelFile.empty()) {
            commandLine.modelFile = argument;
        } else {
            throw std::invalid_argument("only one model file can be loaded at a time");
        }
    }
    if (!commandLine.help && commandLine.modelFile.empty())
        throw std::invalid_argument("no model file given");
    return commandLine;
}

} // namespace velmora::cli
