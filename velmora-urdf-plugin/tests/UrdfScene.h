#pragma once

// Loads a scene that imports a URDF file: the file and the scene model are written to a fresh
// directory, and the scene is loaded with the built-in bundles and the URDF plug-in, as the
// loading API does.

#include "velmora/BuiltinBundles.h"
#include "velmora/LoadingContext.h"
#include "velmora/Object.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf::test {

// A directory of its own for the running test, removed with the object.
class TestDirectory {
public:
    TestDirectory()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("velmora-urdf-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" +
                  test->name());
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TestDirectory() { std::filesystem::remove_all(m_path); }
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path write(const std::string& name, const std::string& text) const
    {
        const auto file = m_path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path m_path;
};

// The scene model: a system holding the robot imported from `urdf` as Robots.Arm.
inline std::string sceneImporting(const std::filesystem::path& urdf)
{
    return "import \"" + urdf.string() +
           "\" as Robots.Arm\n\nScene is Physics3D.System:\n    arm is Robots.Arm\n";
}

class UrdfScene : private velmora::Testing::LoadingContext {
public:
    UrdfScene()
        : LoadingContext({})
    {
        registerBuiltinBundles(context());
        registerUrdfPlugin(context());
    }

    // Loads the scene that imports `urdf`; the robot object, empty when there is none.
    std::shared_ptr<Core::Object> load(const std::filesystem::path& urdf)
    {
        const auto scene = LoadingContext::load(sceneImporting(urdf));
        const auto arm = scene ? scene->getDynamic("arm") : Core::Any();
        return arm.isObject() ? arm.asObject() : nullptr;
    }

    // Loads model text, its last model.
    std::shared_ptr<Core::Object> loadText(const std::string& text)
    {
        return LoadingContext::load(text);
    }

    using LoadingContext::errors;
};

} // namespace velmora::Plugins::Urdf::test
