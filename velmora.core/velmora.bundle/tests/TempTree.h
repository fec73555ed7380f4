#pragma once

// A directory tree made for one test under the system's temporary directory and removed
// with the fixture. Files are written by path relative to its root.

#include "velmora/BundleConfig.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace velmora::test {

class TempTree {
public:
    TempTree()
    {
        static std::atomic<int> counter{0};
        m_root = std::filesystem::temp_directory_path() /
                 ("velmora-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    ~TempTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path path(const std::string& relative) const { return m_root / relative; }

    std::filesystem::path write(const std::string& relative, const std::string& content) const
    {
        const auto file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    std::filesystem::path mkdir(const std::string& relative) const
    {
        const auto dir = path(relative);
        std::filesystem::create_directories(dir);
        return dir;
    }

    // A bundle directory `dir` with a configuration naming it, its version and dependencies
    // (each written as a string element, e.g. "Math==1.0").
    std::filesystem::path bundle(const std::string& dir, const std::string& name,
                                 const std::string& version = "",
                                 const std::vector<std::string>& dependencies = {}) const
    {
        std::string text = "config is BundleConfig:\n    name: \"" + name + "\"\n";
        if (!version.empty()) {
            text += "    version: \"" + version + "\"\n";
        }
        if (!dependencies.empty()) {
            text += "    dependencies: [";
            for (std::size_t i = 0; i < dependencies.size(); ++i) {
                text += (i == 0 ? "\"" : ", \"") + dependencies[i] + "\"";
            }
            text += "]\n";
        }
        return write(dir + "/config.velmora", text);
    }

private:
    std::filesystem::path m_root;
};

// Runs in another working folder until it goes.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_previous); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// The names of `bundles`, in their order.
inline std::vector<std::string> names(const std::vector<Bundle::BundleConfig>& bundles)
{
    std::vector<std::string> result;
    for (const auto& bundle : bundles) {
        result.push_back(bundle.name);
    }
    return result;
}

} // namespace velmora::test
