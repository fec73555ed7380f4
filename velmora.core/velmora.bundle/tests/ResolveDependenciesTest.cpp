/*
 * Runs dependency resolution over small bundle trees written to disk and checks the resolved list,
 * the reported errors and the log. Each test writes a root bundle and the candidates under
 * "paths", then calls resolve, which fills the fixture's root and reporter for the assertions that
 * follow. A requirement is a name, optionally followed by "==" and a version. Unsatisfied ones are
 * reported as error 30011 carrying the requirement's text, while the log tells a missing bundle
 * from a wrong version.
 */
#include "TempTree.h"

#include "velmora/ErrorReporter.h"
#include "velmora/FindBundle.h"
#include "velmora/LogCapture.h"
#include "velmora/StringParameterError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace velmora::Bundle {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace fs = std::filesystem;

using test::names;

class ResolveDependenciesTest : public ::testing::Test {
protected:
    // Resolves the bundle in `dir` against the bundle path "paths".
    bool resolve(const std::string& dir)
    {
        // Stored in the fixture because resolution writes its result into
        // `root.resolvedDependencies`, which the tests read afterwards.
        root = readBundleConfig(tree.path(dir + "/config.velmora"));
        return FindBundle::resolveDependencies(root, {tree.path("paths").string()}, reporter);
    }

    // The one reported error, checked to be a 30011 with its parameter.
    std::shared_ptr<StringParameterError> onlyError()
    {
        EXPECT_EQ(reporter.getErrors().size(), 1u);
        // The failed size check above does not stop the function, so an empty list has to leave
        // before front() is called. Callers assert on the returned pointer before using it.
        if (reporter.getErrors().empty()) {
            return {};
        }
        auto error = std::dynamic_pointer_cast<StringParameterError>(reporter.getErrors().front());
        EXPECT_TRUE(std::dynamic_pointer_cast<DependencyNotSatisfied>(error));
        EXPECT_EQ(error->getErrorCode(), 30011u);
        return error;
    }

    test::TempTree tree;
    ErrorReporter reporter;
    BundleConfig root;
};

// "C==" names no version after the sign and accepts C at version 7. A's "B==2" meets the B the
// root already required and adds no second entry.
TEST_F(ResolveDependenciesTest, ResolvesTransitivelyWithVersions)
{
    tree.bundle("root", "R", "", {"A==1.0", "B"});
    tree.bundle("paths/A", "A", "1.0", {"C==", "B==2"});
    tree.bundle("paths/B", "B", "2");
    tree.bundle("paths/C", "C", "7");
    tree.bundle("paths/Unused", "Unused");

    EXPECT_TRUE(resolve("root"));
    EXPECT_TRUE(reporter.getErrors().empty());
    // The root's dependencies in array order, then those found while working off the stack.
    EXPECT_THAT(names(root.resolvedDependencies), ElementsAre("A", "B", "C"));
}

TEST_F(ResolveDependenciesTest, MissingDependencyIsReportedAtItsToken)
{
    tree.bundle("root", "R", "", {"Nowhere==1"});
    log::LogCapture capture;
    EXPECT_FALSE(resolve("root"));
    const auto error = onlyError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->getParameter(), "Nowhere==1");
    EXPECT_EQ(error->getSourceId(), tree.path("root/config.velmora").string());
    EXPECT_EQ(error->getLine(), 3u);
    EXPECT_EQ(error->getColumn(), 20u);
    EXPECT_TRUE(capture.contains("Dependency Nowhere not found"));
    EXPECT_TRUE(root.resolvedDependencies.empty());
}

// The bundle is found by name but its version differs, so it must stay out of the resolved list.
TEST_F(ResolveDependenciesTest, WrongVersionOfFoundBundle)
{
    tree.bundle("root", "R", "", {"A==2.0"});
    tree.bundle("paths/A", "A", "1.0");
    log::LogCapture capture;
    EXPECT_FALSE(resolve("root"));
    const auto error = onlyError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->getParameter(), "A==2.0");
    EXPECT_TRUE(capture.contains("Bundle R depends on A of version 2.0 but found version 1.0"));
    EXPECT_TRUE(root.resolvedDependencies.empty());
}

// B at version 1 is resolved for the root before A's own requirement of version 2 is looked at.
// The error therefore has to point at A's configuration, and B stays in the list as first
// resolved.
TEST_F(ResolveDependenciesTest, MismatchWithResolvedBundleNamesTheRequiringConfiguration)
{
    tree.bundle("root", "R", "", {"A", "B==1"});
    tree.bundle("paths/A", "A", "", {"B==2"});
    tree.bundle("paths/B", "B", "1");
    log::LogCapture capture;
    EXPECT_FALSE(resolve("root"));
    const auto error = onlyError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->getSourceId(), tree.path("paths/A/config.velmora").string());
    EXPECT_EQ(error->getParameter(), "B==2");
    EXPECT_TRUE(capture.contains("Mismatch in version for B, both 1 and 2 found"));
    EXPECT_THAT(names(root.resolvedDependencies), ElementsAre("A", "B"));
}

// The root lies on the bundle path here, so A's need of R finds it there and adds it as an
// ordinary entry. R's need of A and A's need of itself are then already met, which ends the walk.
TEST_F(ResolveDependenciesTest, CyclesEndWithACopyOfTheRoot)
{
    tree.bundle("paths/R", "R", "", {"A"});
    tree.bundle("paths/A", "A", "", {"R", "A"});
    EXPECT_TRUE(resolve("paths/R"));
    EXPECT_TRUE(reporter.getErrors().empty());
    EXPECT_THAT(names(root.resolvedDependencies), ElementsAre("A", "R"));
    EXPECT_EQ(root.resolvedDependencies[1].configPath, root.configPath);
}

// One failure must not stop the walk: two missing bundles and a version mismatch each give an
// error, in array order.
TEST_F(ResolveDependenciesTest, EveryUnsatisfiedDependencyIsReported)
{
    tree.bundle("root", "R", "", {"X", "Y", "A==9"});
    tree.bundle("paths/A", "A", "1");
    EXPECT_FALSE(resolve("root"));
    std::vector<std::string> parameters;
    for (const auto& error : reporter.getErrors()) {
        parameters.push_back(
            std::dynamic_pointer_cast<StringParameterError>(error)->getParameter());
    }
    EXPECT_THAT(parameters, ElementsAre("X", "Y", "A==9"));
}

TEST_F(ResolveDependenciesTest, EachConfigurationIsReadOnceAlongAChain)
{
    // R needs B1, B1 needs B2 and so on; every lookup after the first starts where the earlier
    // ones stopped, and a name looked up again (B1 by B3) is not read again either.
    constexpr int length = 5;
    tree.bundle("root", "R", "", {"B1"});
    for (int i = 1; i <= length; ++i) {
        std::vector<std::string> needs;
        if (i < length) {
            needs.push_back("B" + std::to_string(i + 1));
        }
        // B3 needs both B4 and B1, which closes a cycle back to the start of the chain.
        if (i == 3) {
            needs.push_back("B1");
        }
        tree.bundle("paths/B" + std::to_string(i), "B" + std::to_string(i), "", needs);
    }
    // Whether this bundle is read depends on the order in which the lookup meets the directories,
    // so the final count leaves it out.
    tree.bundle("paths/Unused", "Unused");

    log::LogCapture capture;
    EXPECT_TRUE(resolve("root"));
    EXPECT_THAT(names(root.resolvedDependencies), ElementsAre("B1", "B2", "B3", "B4", "B5"));
    std::map<std::string, int> reads;
    for (const auto& text : capture.texts()) {
        if (text.rfind("Bundle found at: ", 0) == 0) {
            // The prefix is 17 characters long. What remains is the configuration's path, so
            // ".../paths/B1/config.velmora" is counted under "B1".
            ++reads[fs::path(text.substr(17)).parent_path().filename().string()];
        }
    }
    for (const auto& [bundle, count] : reads) {
        EXPECT_EQ(count, 1) << bundle;
    }
    EXPECT_EQ(reads.size() - reads.count("Unused"), std::size_t{length});
}

TEST_F(ResolveDependenciesTest, NonStringDependencyIsUnsatisfied)
{
    // Written by hand because the tree's bundle helper puts quotes around each dependency, and
    // this case needs a bare number. Having no string to show, the error carries an empty
    // parameter.
    tree.write("root/config.velmora",
               "config is BundleConfig:\n    name: \"R\"\n    dependencies: [7]\n");
    EXPECT_FALSE(resolve("root"));
    const auto error = onlyError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->getParameter(), "");
}

} // namespace
} // namespace velmora::Bundle
