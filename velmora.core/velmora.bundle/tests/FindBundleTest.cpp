/*
 * Tests how bundles are discovered on disk: by looking in one directory, by walking up from a file
 * or folder, and by searching a list of bundle paths by name or in full. Each test lays out small
 * bundles in a temporary tree and compares the configuration paths or names that come back.
 * Several also compare captured log lines, so the wording, and in one test the order, of those
 * messages is part of what is checked.
 */
#include "TempTree.h"

#include "velmora/FindBundle.h"
#include "velmora/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace velmora::Bundle {
namespace {

using ::testing::UnorderedElementsAre;

using test::names;

// GoogleTest constructs the fixture anew for each test, so no test sees the files of another.
class FindBundleTest : public ::testing::Test {
protected:
    test::TempTree tree;
};

TEST_F(FindBundleTest, ConfigInDirectoryPrefersTheCurrentName)
{
    tree.bundle("both", "Both");
    tree.write("both/config.yorsk", "");
    tree.write("old/config.yorsk", "");
    tree.mkdir("none");

    log::LogCapture capture;
    EXPECT_EQ(findVelmoraConfigInDirectory(tree.path("both")),
              tree.path("both") / "config.velmora");
    EXPECT_EQ(findVelmoraConfigInDirectory(tree.path("old")), tree.path("old") / "config.yorsk");
    EXPECT_EQ(findVelmoraConfigInDirectory(tree.path("none")), std::nullopt);
    EXPECT_EQ(findVelmoraConfigInDirectory(tree.path("missing")), std::nullopt);
    // Exactly one warning is expected: in "both" the current name is found first and the legacy
    // file beside it is not looked for.
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              std::vector<std::string>{"config.yorsk found in " + tree.path("old").string() +
                                       " - consider migrating to .velmora"});
    EXPECT_TRUE(
        capture.contains("Directory not found " + tree.path("missing").string() + ", ignoring..."));
    EXPECT_TRUE(capture.contains("No config.velmora found in " + tree.path("none").string()));
}

TEST_F(FindBundleTest, FindBundleFromWalksUpToTheNearestConfiguration)
{
    const auto outer = tree.bundle("outer", "Outer");
    const auto inner = tree.bundle("outer/inner", "Inner");
    const auto deep = tree.write("outer/inner/a/b/deep.velmora", "");
    const auto top = tree.write("outer/top.velmora", "");

    struct Case {
        std::filesystem::path from;
        std::filesystem::path config;
    };
    // A directory is searched itself, while any other path starts at its parent, which is why the
    // missing file still finds the inner bundle. From a/b the walk passes two folders without a
    // configuration and stops at the first one that has it, so the outer bundle is not reached.
    const std::vector<Case> cases = {
        {deep, inner},
        {deep.parent_path(), inner},
        {tree.path("outer/inner"), inner},
        {top, outer},
        {tree.path("outer/inner/missing.velmora"), inner},
    };
    for (const auto& c : cases) {
        const auto bundle = FindBundle::findBundleFrom(c.from);
        ASSERT_TRUE(bundle) << c.from;
        EXPECT_EQ(bundle->configPath, c.config) << c.from;
    }
}

// A relative path is walked up as far as its absolute form: past its first folder into the
// working folder and the working folder's ancestors.
TEST_F(FindBundleTest, FindBundleFromARelativePathWalksUpAsItsAbsolutePath)
{
    const auto outer = tree.bundle("outer", "Outer");
    const auto inner = tree.bundle("outer/inner", "Inner");
    tree.write("outer/inner/a/b/deep.velmora", "");
    tree.write("outer/top.velmora", "");

    struct Case {
        std::string workingFolder;
        std::filesystem::path from;
        std::filesystem::path config;
    };
    // In the first case the walk goes a/b, a, then ".", which holds the inner configuration. In
    // the second it starts at "." and climbs through ".." to "../..". The fourth starts at
    // "../..", which is already the outer folder.
    const std::vector<Case> cases = {
        {"outer/inner", "a/b/deep.velmora", inner},
        {"outer/inner/a/b", "deep.velmora", inner},
        {"outer/inner/a", "./b/deep.velmora", inner},
        {"outer/inner/a", "../../top.velmora", outer},
        {"outer", "top.velmora", outer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workingFolder + ": " + c.from.string());
        // Relative paths are resolved against the working folder of the process, so each case
        // needs its own.
        test::WorkingFolder folder(tree.path(c.workingFolder));
        const auto bundle = FindBundle::findBundleFrom(c.from);
        ASSERT_TRUE(bundle);
        EXPECT_TRUE(bundle->configPath.is_relative());
        // The result stays as relative as the input, so the two paths differ as text and are
        // compared by the file they lead to. This has to happen while the case's working folder is
        // still in force.
        EXPECT_TRUE(std::filesystem::equivalent(bundle->configPath, c.config));
    }
}

TEST_F(FindBundleTest, FindBundleFromWithoutConfigurationGivesNone)
{
    const auto loose = tree.write("loose/m.velmora", "");
    log::LogCapture capture;
    EXPECT_EQ(FindBundle::findBundleFrom(loose), std::nullopt);
    // A bare name starts at the working folder. Both expectations need the folders above the
    // temporary tree and above the working folder to hold no configuration.
    EXPECT_EQ(FindBundle::findBundleFrom(std::filesystem::path("bare.velmora")), std::nullopt);
    EXPECT_TRUE(capture.contains("No bundle found from: " + loose.string()));
}

TEST_F(FindBundleTest, FindBundleSearchesPathsInOrderOneLevelDeep)
{
    tree.bundle("p1/Math", "Math", "1.0");
    tree.bundle("p1/Robots", "Robots");
    tree.bundle("p2/Math", "Math", "2.0");
    tree.bundle("p2/group/Deep", "Deep");
    tree.bundle("p3", "Whole");
    tree.bundle("p3/Sub", "Sub");
    const std::vector<std::string> paths = {tree.path("p1").string(), tree.path("p2").string(),
                                            tree.path("p3").string(),
                                            tree.path("missing").string()};

    struct Case {
        std::string name;
        std::optional<std::filesystem::path> config;
    };
    // Math comes from p1 because paths are searched in order. Deep lies two levels below p2 and is
    // not reached. Sub is hidden because p3 has a configuration of its own, which makes it exactly
    // one bundle. Names are compared case-sensitively, so "math" finds nothing.
    const std::vector<Case> cases = {
        {"Math", tree.path("p1/Math/config.velmora")},
        {"Robots", tree.path("p1/Robots/config.velmora")},
        {"Whole", tree.path("p3/config.velmora")},
        {"Deep", std::nullopt},
        {"Sub", std::nullopt},
        {"math", std::nullopt},
    };
    for (const auto& c : cases) {
        log::LogCapture capture;
        const auto bundle = FindBundle::findBundle(c.name, paths);
        if (!c.config) {
            EXPECT_FALSE(bundle) << c.name;
            EXPECT_TRUE(capture.contains("No bundle found with name: " + c.name));
            continue;
        }
        ASSERT_TRUE(bundle) << c.name;
        EXPECT_EQ(bundle->configPath, *c.config);
        EXPECT_TRUE(capture.contains("Bundle found at: " + c.config->string()));
    }
}

TEST_F(FindBundleTest, EachDiscoveryFunctionWritesItsOwnLogLines)
{
    const auto config = tree.bundle("p/A", "A");
    const auto model = tree.write("p/A/m.velmora", "");
    const auto p = tree.path("p").string();
    const auto a = tree.path("p/A").string();
    // Reading a configuration also lists its model files, so these lines follow those of the
    // discovery itself. With one bundle and one model file, the order does not depend on directory
    // iteration.
    const std::vector<std::string> listing = {"Finding all .velmora files in bundle A in " + a,
                                              "Found Velmora file for bundle A: " + model.string()};
    const auto with = [&](std::vector<std::string> lines) {
        lines.insert(lines.end(), listing.begin(), listing.end());
        return lines;
    };

    struct Case {
        std::string name;
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    // The full listing alone logs "Looking for" and "Iterating". The upward walk starts in the
    // model's own folder and finds the configuration there, so it logs nothing about p.
    const std::vector<Case> cases = {
        {"findBundle", [&] { FindBundle::findBundle("A", {p}); },
         with({"No config.velmora found in " + p, "config.velmora found in " + a,
               "Bundle found at: " + config.string()})},
        {"resolveBundleConfigFromPaths", [&] { FindBundle::resolveBundleConfigFromPaths({p}); },
         with({"Looking for bundles in " + p, "No config.velmora found in " + p, "Iterating " + a,
               "config.velmora found in " + a, "Bundle found at: " + config.string()})},
        {"findBundleFrom", [&] { FindBundle::findBundleFrom(model); },
         with({"config.velmora found in " + a, "Found bundle: " + config.string()})},
    };
    for (const auto& c : cases) {
        log::LogCapture capture;
        c.call();
        EXPECT_EQ(capture.texts(), c.lines) << c.name;
    }
}

TEST_F(FindBundleTest, MalformedUnrelatedConfigurationEndsTheSearch)
{
    tree.write("p/Broken/config.velmora", "x is Int: 1\n");
    tree.bundle("p/Good", "Good");
    // The name matches no bundle, so the search has to read both configurations, whatever order
    // the directory gives them in. Searching for "Good" could succeed before the malformed one is
    // read.
    EXPECT_THROW(FindBundle::findBundle("Nowhere", {tree.path("p").string()}), std::runtime_error);
}

TEST_F(FindBundleTest, ResolveFromPathsReadsEveryBundleOnce)
{
    tree.bundle("p1/A", "A");
    tree.bundle("p1/B", "Same");
    tree.bundle("p2", "Same");
    tree.bundle("p2/Nested", "Nested");
    tree.bundle("p1/group/Deep", "Deep");
    tree.write("p1/file.velmora", "");
    // Bundle paths that are missing or no directory hold no bundle.
    const std::vector<std::string> paths = {tree.path("p1").string(), tree.path("p1/A").string(),
                                            tree.path("p2").string(), tree.path("missing").string(),
                                            tree.path("p1/file.velmora").string()};

    // A is met twice, below p1 and as a bundle path itself, but its configuration path is the same
    // text and is read once. Duplicates are judged by path, not by name, so both bundles called
    // "Same" stay.
    const auto bundles = FindBundle::resolveBundleConfigFromPaths(paths);
    EXPECT_THAT(names(bundles), UnorderedElementsAre("A", "Same", "Same"));
    ASSERT_EQ(bundles.size(), 3u);
    // The order within p1 is unspecified, but p2 is the last path to yield a bundle, so its entry
    // must come last.
    EXPECT_EQ(bundles.back().configPath, tree.path("p2/config.velmora"));
}

TEST_F(FindBundleTest, NestedConfigurationsAreModelFilesOfTheOuterBundle)
{
    tree.bundle("p/Outer", "Outer");
    tree.bundle("p/Outer/Inner", "Inner");
    const auto bundles = FindBundle::resolveBundleConfigFromPaths({tree.path("p").string()});
    ASSERT_EQ(bundles.size(), 1u);
    // Only direct subfolders of a bundle path are examined, so Inner is no bundle here. Its
    // configuration is not the one read for Outer and is therefore listed like a model file.
    EXPECT_THAT(bundles[0].files, UnorderedElementsAre(tree.path("p/Outer/Inner/config.velmora")));
}

} // namespace
} // namespace velmora::Bundle
