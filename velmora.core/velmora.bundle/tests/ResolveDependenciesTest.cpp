#include "TempTree.h"

#include "velmora/ErrorReporter.h"
#include "velmora/FindBundle.h"
#include "velmora/LogCapture.h"
#include "velmora/StringParameterError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora::Bundle {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

using testing::names;

class ResolveDependenciesTest : public ::testing::Test {
protected:
    // Resolves the bundle in `dir` against the bundle path "paths".
    bool resolve(const std::string& dir)
    {
        root = readBundleConfig(tree.path(dir + "/config.velmora"));
        return FindBundle::resolveDependencies(root, {tree.path("paths").string()}, reporter);
    }

    // The one reported error, checked to be a 30011 with its parameter.
    std::shared_ptr<StringParameterError> onlyError()
    {
        EXPECT_EQ(reporter.getErrors().size(), 1u);
        if (reporter.getErrors().empty()) {
            return {};
        }
        auto error = std::dynamic_pointer_cast<StringParameterError>(reporter.getErrors().front());
        EXPECT_TRUE(std::dynamic_pointer_cast<DependencyNotSatisfied>(error));
        EXPECT_EQ(error->getErrorCode(), 30011u);
        return error;
    }

    testing::TempTree tree;
    ErrorReporter reporter;
    BundleConfig root;
};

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

TEST_F(ResolveDependenciesTest, CyclesEndWithACopyOfTheRoot)
{
    tree.bundle("paths/R", "R", "", {"A"});
    tree.bundle("paths/A", "A", "", {"R", "A"});
    EXPECT_TRUE(resolve("paths/R"));
    EXPECT_TRUE(reporter.getErrors().empty());
    EXPECT_THAT(names(root.resolvedDependencies), ElementsAre("A", "R"));
    EXPECT_EQ(root.resolvedDependencies[1].configPath, root.configPath);
}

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

TEST_F(ResolveDependenciesTest, NonStringDependencyIsUnsatisfied)
{
    tree.write("root/config.velmora",
               "config is BundleConfig:\n    name: \"R\"\n    dependencies: [7]\n");
    EXPECT_FALSE(resolve("root"));
    const auto error = onlyError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->getParameter(), "");
}

} // namespace
} // namespace velmora::Bundle
