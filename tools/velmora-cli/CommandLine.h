#pragma once

// The options of the `velmora` tool.

#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct CommandLine {
    std::string modelFile;
    std::optional<std::string> modelName;
    std::vector<std::string> bundlePaths;
    std::optional<std::string> uuidNamespace;
    bool help = false;
};

// Throws std::invalid_argument with a message for the user on a malformed command line.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const usageText;

} // namespace velmora::cli
