#include "velmora/FindBundle.h"

#include "velmora/Log.h"

#include <functional>

namespace velmora::Bundle::FindBundle {

namespace fs = std::filesystem;

namespace {

// Calls `visit` with each configuration on one bundle path: the path's own configuration (a
// bundle path holding one is exactly one bundle), or else those of its direct subdirectories.
// `visit` returns true to stop the walk; the result tells whether it did. A bundle path that
// is no directory holds no bundle. With `traceEntries`, every listed entry is logged.
bool forEachConfigOnPath(const fs::path& bundlePath, bool traceEntries,
                         const std::function<bool(const fs::path&)>& visit)
{
    if (auto config = findVelmoraConfigInDirectory(bundlePath)) {
        return visit(*config);
    }
    if (!fs::is_directory(bundlePath)) {
        return false;
    }
    for (const auto& entry : fs::directory_iterator(bundlePath)) {
        if (traceEntries) {
            VELMORA_LOG_TRACE("Iterating {}", entry.path().string());
        }
        if (!entry.is_directory()) {
            continue;
        }
        if (auto config = findVelmoraConfigInDirectory(entry.path()); config && visit(*config)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<BundleConfig> findBundleFrom(const fs::path& path)
{
    const auto status = fs::status(path);
    // A bare file name is in the current folder.
    const auto start = fs::is_directory(status) ? path
                       : path.has_parent_path() ? path.parent_path()
                                                : fs::path(".");
    if (auto config = findVelmoraConfigFrom(start)) {
        VELMORA_LOG_DEBUG("Found bundle: {}", config->string());
        return readBundleConfig(*config);
    }
    VELMORA_LOG_DEBUG("No bundle found from: {}", path.string());
    return std::nullopt;
}

std::optional<BundleConfig> findBundle(const std::string& name,
                                       const std::vector<std::string>& bundlePaths)
{
    BundleCatalog catalog(bundlePaths);
    if (const auto* found = catalog.find(name)) {
        return *found;
    }
    return std::nullopt;
}

BundleCatalog::BundleCatalog(std::vector<std::string> bundlePaths, ConfigReader read)
    : m_bundlePaths(std::move(bundlePaths))
    , m_read(std::move(read))
{}

const BundleConfig* BundleCatalog::find(const std::string& name)
{
    if (const auto found = m_byName.find(name); found != m_byName.end()) {
        return &found->second;
    }
    while (m_configsRead < m_configs.size() || listNextPath()) {
        if (m_configsRead == m_configs.size()) {
            continue;
        }
        const auto& config = m_configs[m_configsRead++];
        VELMORA_LOG_DEBUG("Bundle found at: {}", config.string());
        auto bundle = m_read(config);
        const auto [entry, added] = m_byName.try_emplace(bundle.name, std::move(bundle));
        if (added && entry->first == name) {
            return &entry->second;
        }
    }
    VELMORA_LOG_DEBUG("No bundle found with name: {}", name);
    return nullptr;
}

bool BundleCatalog::listNextPath()
{
    if (m_pathsListed == m_bundlePaths.size()) {
        return false;
    }
    forEachConfigOnPath(m_bundlePaths[m_pathsListed++], false, [&](const fs::path& config) {
        // A configuration on two bundle paths was found under the first already.
        if (m_listed.insert(config.string()).second) {
            m_configs.push_back(config);
        }
        return false;
    });
    return true;
}

std::vector<BundleConfig> resolveBundleConfigFromPaths(const std::vector<std::string>& bundlePaths,
                                                       const ConfigReader& read)
{
    std::vector<BundleConfig> result;
    std::unordered_set<std::string> known;
    for (const auto& bundlePath : bundlePaths) {
        VELMORA_LOG_TRACE("Looking for bundles in {}", bundlePath);
        forEachConfigOnPath(bundlePath, true, [&](const fs::path& config) {
            if (known.insert(config.string()).second) {
                VELMORA_LOG_DEBUG("Bundle found at: {}", config.string());
                result.push_back(read(config));
            }
            return false;
        });
    }
    return result;
}

} // namespace velmora::Bundle::FindBundle
