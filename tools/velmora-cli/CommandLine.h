#pragma once

// The options of the `velmora` tool.

#include <cstddef>
#include <cstdint>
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
    // What the model becomes in the engine, instead of the object tree: its engine view, the
    // run of a simulation of it, or its export as model text.
    bool engine = false;
    std::optional<double> simulateSeconds;
    std::optional<double> timeStep;
    std::size_t every = 1;
    // `--max-overlapping-pairs N`: the physics backend's bound on the pairs of overlapping
    // bodies a step takes (BulletBackend::setMaxOverlappingPairs).
    std::optional<std::size_t> maxOverlappingPairs;
    // `--export FILE`: the mapped model written as model text to FILE ("-": standard output),
    // numbers with `precision` digits after the point.
    std::optional<std::string> exportFile;
    std::optional<std::uint32_t> precision;
    // `--view`: the model in a window, stepped while auto-stepping is on (velmora-view runs it).
    bool view = false;
    bool help = false;
    bool version = false;
};

// The most steps `--simulate` makes in one run.
inline constexpr std::uint64_t maximumSteps = 1'000'000'000;

// The digits after the point of an export's numbers when --precision is not given.
inline constexpr std::uint32_t defaultExportPrecision = 10;

// Throws std::invalid_argument with a message for the user on a malformed command line: an
// unknown option, a missing value, a uuid namespace that is no uuid, a bundle path that is no
// folder, a count that is no number, a precision beyond kvovelmora::KvoPlugin::maximumPrecision,
// a simulation of more than maximumSteps steps, options that exclude each other, no model file
// or more than one.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const usageText;

} // namespace velmora::cli
