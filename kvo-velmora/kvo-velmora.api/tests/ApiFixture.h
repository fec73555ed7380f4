#pragma once

// What the tests of the loading API share: an initialised engine and a simulation, a folder of
// model files and bundles, and the capture of standard output, where errors are printed.

#include "TempTree.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"
#include "velmora/Log.h"

#include <spdlog/sinks/sink.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kvovelmora::test {

// A line printed in bold red, as errors are, and in bold, as the migration hint is.
inline const std::string boldRedStyle = "\x1b[1m\x1b[38;2;255;000;000m";
inline std::string boldRed(const std::string& line)
{
    return boldRedStyle + line + "\n\x1b[0m";
}
inline std::string bold(const std::string& line)
{
    return "\x1b[1m" + line + "\n\x1b[0m";
}

class ApiTest : public ::testing::Test {
protected:
    // Everything printed to standard output while `run` runs, but the log lines, which the
    // logger's console (its first sink) writes there too.
    template <typename Run>
    static std::string printedBy(Run&& run)
    {
        const auto& console = velmora::log::logger().sinks().front();
        const auto level = console->level();
        console->set_level(spdlog::level::off);
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        const auto finish = [&] {
            std::fflush(stdout);
            console->set_level(level);
            return ::testing::internal::GetCapturedStdout();
        };
        try {
            run();
        } catch (...) {
            finish();
            throw;
        }
        return finish();
    }

    // The names of an assembly's sub-assemblies, in order.
    static std::vector<std::string> children(const kvoSDK::Assembly& assembly)
    {
        std::vector<std::string> names;
        for (const auto& child : assembly.getAssemblies()) {
            names.push_back(child->getName().str());
        }
        return names;
    }

    // A model file of its own bundle, which uses the built-in bundles named.
    std::string modelFile(const std::string& text, const std::vector<std::string>& dependencies = {
                                                       "Physics", "Physics3D"}) const
    {
        files.bundle("model", "Model", "1.0", dependencies);
        return files.write("model/Scene.velmora", text).string();
    }

    // The folder of bundles given to loads: empty but for what a test puts there.
    std::string bundlePath() const { return files.mkdir("bundles").string(); }

    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    velmora::test::TempTree files;
};

} // namespace kvovelmora::test
