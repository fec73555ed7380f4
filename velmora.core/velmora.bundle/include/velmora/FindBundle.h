#pragma once

#include "velmora/BundleConfig.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora {
class ErrorReporter;
}

namespace velmora::Bundle {

// The configuration file of exactly that directory: "config.velmora", else the older
// "config.yorsk" (with a migration warning).
std::optional<std::filesystem::path> findVelmoraConfigInDirectory(const std::filesystem::path& dir);

// The first configuration file found in `dir` or in one of its ancestors.
std::optional<std::filesystem::path> findVelmoraConfigFrom(const std::filesystem::path& dir);

// Appends every model file (".velmora", or the older ".yorsk") under `dir` to config.files,
// depth first in listing order. A directory reached again (through a symbolic link) is
// listed once.
void traverseBundleDirectory(BundleConfig& config, const std::filesystem::path& dir);

namespace FindBundle {

// Reads the configuration at a path (readBundleConfig, unless the caller knows it already).
using ConfigReader = std::function<BundleConfig(const std::filesystem::path& configPath)>;

// The bundle that contains a file or directory: the nearest configuration upwards.
std::optional<BundleConfig> findBundleFrom(const std::filesystem::path& path);

// The first bundle on the bundle paths whose configuration has that name. A bundle path
// holding a configuration is one bundle; otherwise its direct subdirectories are searched.
std::optional<BundleConfig> findBundle(const std::string& name,
                                       const std::vector<std::string>& bundlePaths);

// The bundles on the bundle paths by name, as findBundle finds them, for many lookups: each
// configuration is read once, when a lookup first needs it, and a later lookup goes on from
// where the earlier ones stopped.
class BundleCatalog {
public:
    explicit BundleCatalog(std::vector<std::string> bundlePaths,
                           ConfigReader read = readBundleConfig);

    // The first bundle of that name on the paths, or nullptr; valid while the catalog lives.
    const BundleConfig* find(const std::string& name);

private:
    // Lists the configurations of the next bundle path; false when none is left.
    bool listNextPath();

    std::vector<std::string> m_bundlePaths;
    ConfigReader m_read;
    std::size_t m_pathsListed = 0;
    // The configurations listed so far, in search order, and how many of them were read.
    std::vector<std::filesystem::path> m_configs;
    std::size_t m_configsRead = 0;
    std::unordered_set<std::string> m_listed;
    // The first bundle read under each name.
    std::unordered_map<std::string, BundleConfig> m_byName;
};

// Every bundle on the bundle paths, each configuration file once.
std::vector<BundleConfig> resolveBundleConfigFromPaths(const std::vector<std::string>& bundlePaths,
                                                       const ConfigReader& read = readBundleConfig);

// Resolves root's dependencies transitively against the bundle paths into
// root.resolvedDependencies, checking versions. Each unsatisfied dependency is reported
// as 30011; returns false when any was.
bool resolveDependencies(BundleConfig& root, const std::vector<std::string>& bundlePaths,
                         ErrorReporter& errorReporter, const ConfigReader& read = readBundleConfig);

} // namespace FindBundle

} // namespace velmora::Bundle
