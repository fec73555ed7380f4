#pragma once

#include "velmora/Token.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::Bundle {

// The name of the bundle that text given directly and files outside every bundle belong to.
inline constexpr std::string_view defaultBundleName = "<default>";

// One bundle as read from its configuration file. Two records with the same
// configPath are the same bundle.
struct BundleConfig {
    std::string name;
    std::filesystem::path configPath;
    // Every model file of the bundle, in discovery order.
    std::vector<std::filesystem::path> files;
    // Empty when the configuration gives none.
    std::string version;
    // The token of each element of the `dependencies` array, exactly as lexed.
    std::vector<Token> dependencies;
    // On the bundle a load starts from: every bundle it needs, in the order found.
    std::vector<BundleConfig> resolvedDependencies;
};

// Reads a bundle configuration ("config is BundleConfig:" with name, version and
// dependencies members) and lists the model files of its directory.
// Throws std::runtime_error on an unreadable or malformed configuration.
BundleConfig readBundleConfig(const std::filesystem::path& configPath);

// The text of a dependency entry: a string token without its quotes ("@" and quotes for an
// import path, three quotes on each side for a multi-line string); any other token gives "".
std::string dependencyText(const Token& token);

// Splits "Name==Version" at the first "==" into name and version; an entry without "=="
// (or of at most one character) is a name with an empty version.
std::pair<std::string, std::string> splitDependency(const std::string& entry);

} // namespace velmora::Bundle
