#include "velmora/FindBundle.h"

#include "velmora/Log.h"

#include <set>
#include <system_error>

namespace velmora::Bundle {

namespace fs = std::filesystem;

namespace {

constexpr const char* configFileName = "config.velmora";
constexpr const char* legacyConfigFileName = "config.yorsk";
constexpr const char* modelExtension = ".velmora";
constexpr const char* legacyModelExtension = ".yorsk";

void traverse(BundleConfig& config, const fs::path& dir, std::set<fs::path>& visited)
{
    // Symbolic links may lead back into a directory already listed; each is listed once.
    if (!visited.insert(fs::canonical(dir)).second) {
        return;
    }
    VELMORA_LOG_TRACE("Finding all .velmora files in bundle {} in {}", config.name, dir.string());
    for (const auto& entry : fs::directory_iterator(dir)) {
        const auto& path = entry.path();
        if (path == config.configPath) {
            continue;
        }
        // An entry whose kind cannot be read, such as a loop of symbolic links, is no folder to
        // list: it is skipped unless its name makes it a model file, whose read then refuses it
        // by its path.
        std::error_code unreadable;
        if (entry.is_directory(unreadable)) {
            traverse(config, path, visited);
            continue;
        }
        const auto extension = path.extension();
        if (extension == modelExtension) {
            VELMORA_LOG_DEBUG("Found Velmora file for bundle {}: {}", config.name, path.string());
            config.files.push_back(path);
        } else if (extension == legacyModelExtension) {
            VELMORA_LOG_WARN("Found .yorsk file for bundle {}: {}, consider migrating to .velmora",
                             config.name, path.string());
            config.files.push_back(path);
        }
    }
}

// The folder above `dir`, written as relative as `dir` is: its parent path; above the first
// folder of a relative path the working folder ("."), and above that the working folder's
// ancestors ("..", "../.."). A relative path is walked as far up as its absolute form.
fs::path folderAbove(const fs::path& dir)
{
    if (dir.has_parent_path() && dir.filename() != "..") {
        return dir.parent_path();
    }
    const auto normal = dir.lexically_normal();
    if (normal == ".") {
        return "..";
    }
    if (normal.filename() == "..") {
        return normal / "..";
    }
    return normal.has_parent_path() ? normal.parent_path() : fs::path(".");
}

// Whether nothing is above the folder: it is the root of its file system.
bool isTopFolder(const fs::path& dir)
{
    std::error_code noWorkingFolder;
    const auto absolute = fs::absolute(dir, noWorkingFolder).lexically_normal();
    return noWorkingFolder || absolute == absolute.root_path();
}

} // namespace

std::optional<fs::path> findVelmoraConfigInDirectory(const fs::path& dir)
{
    if (!fs::exists(dir)) {
        VELMORA_LOG_DEBUG("Directory not found {}, ignoring...", dir.string());
        return std::nullopt;
    }
    if (auto config = dir / configFileName; fs::exists(config)) {
        VELMORA_LOG_DEBUG("config.velmora found in {}", dir.string());
        return config;
    }
    if (auto config = dir / legacyConfigFileName; fs::exists(config)) {
        VELMORA_LOG_WARN("config.yorsk found in {} - consider migrating to .velmora", dir.string());
        return config;
    }
    VELMORA_LOG_TRACE("No config.velmora found in {}", dir.string());
    return std::nullopt;
}

std::optional<fs::path> findVelmoraConfigFrom(const fs::path& dir)
{
    for (auto current = dir;; current = folderAbove(current)) {
        if (auto config = findVelmoraConfigInDirectory(current)) {
            return config;
        }
        if (isTopFolder(current)) {
            return std::nullopt;
        }
    }
}

void traverseBundleDirectory(BundleConfig& config, const fs::path& dir)
{
    std::set<fs::path> visited;
    traverse(config, dir, visited);
}

} // namespace velmora::Bundle
