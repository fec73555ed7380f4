#pragma once

// The options of the `velmora` tool.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct CommandLine {
    std::string modelFile;
    std::optional<std::string> modelName;
    std::vector<std::string> bundlePaths;
    std::optional<std::string> uuidNamespace;
    std::string logLevel = "warn";
    std::size_t maxErrors = 100;
    bool check = false;
    // What the model becomes in the engine, instead of the object tree: its engine view, or
    // the run of a simulation of it.
    bool engine = false;
    std::optional<double> simulateSeconds;
    std::optional<double> timeStep;
    std::size_t every = 1;
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with a message for the user on a malformed command line: an
// unknown option, a missing value, a uuid namespace that is no uuid, a bundle path that is no
// folder, a count that is no number, no model file or more than one.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const usageText;

} // namespace velmora::cli
