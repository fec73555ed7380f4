// The public robot descriptions of the Debian package dart-doc: every one that urdfdom accepts
// gives one link model per link and evaluates in a scene without errors; the ones it rejects
// give error 10024.

#include "RobotDescriptions.h"
#include "UrdfPluginImpl.h"
#include "UrdfScene.h"
#include "UrdfTestSupport.h"

#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/ReadFile.h"
#include "velmora/StringParameterError.h"

#include <gtest/gtest.h>
#include <urdf_parser/urdf_parser.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Every .urdf file of the folder, by path relative to it.
std::vector<std::string> allRobotFiles(const fs::path& directory)
{
    std::vector<std::string> files;
    // The directory iterator would throw on a missing folder. With an empty list the test fails on
    // the files it knows by name instead.
    if (!fs::is_directory(directory)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.path().extension() == ".urdf") {
            // Relative paths, so that they match the keys of rejectedRobots and knownLinkCounts.
            files.push_back(entry.path().lexically_relative(directory).string());
        }
    }
    // Directory iteration has no specified order; sorting keeps the runs alike.
    std::sort(files.begin(), files.end());
    return files;
}

// The files urdfdom rejects, with the reason it gives.
const std::map<std::string, std::string> rejectedRobots{
    {"sdf/atlas/atlas_v3.urdf", "Failed to build tree: child link [head] of joint [neck_ry] not "
                                "found"},
    {"urdf/test/invalid.urdf", "Error document empty."},
    {"urdf/test/testWorld.urdf", "Could not find the 'robot' element in the xml file"},
};

// Robots of the package with their numbers of links (atlas_v3_no_head writes a 35th link
// element inside a comment).
const std::map<std::string, std::size_t> knownLinkCounts{
    {"urdf/KR5/KR5 sixx R650.urdf", 8},
    {"urdf/drchubo/drchubo.urdf", 52},
    {"sdf/atlas/atlas_v3_no_head.urdf", 34},
};

// Counts the model declarations behind the document's first member, which is the robot's own
// model. The document must have at least one member, or begin() + 1 would run past the end.
std::size_t linkModels(const DocPtr& document)
{
    return static_cast<std::size_t>(
        std::count_if(document->getMembers().begin() + 1, document->getMembers().end(),
                      [](const NodePtr& member) { return member->asModelDeclaration(); }));
}

TEST(UrdfRealRobots, EveryAcceptedRobotGivesOneLinkModelPerLinkAndEvaluates)
{
    const auto directory = robotsDirectory();
    const auto files = allRobotFiles(directory);
    // The loop further down visits just the files it finds, so an empty or incomplete folder would
    // pass unnoticed without these checks.
    for (const auto& [file, count] : knownLinkCounts) {
        EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
    }
    EXPECT_NE(std::find(files.begin(), files.end(), "urdf/wam/wam.urdf"), files.end());
    for (const auto& file : files) {
        if (rejectedRobots.count(file) != 0) {
            continue;
        }
        SCOPED_TRACE(file);
        const auto path = directory / file;
        const auto text = readFile(path);
        // urdfdom parses the text on its own here, which gives a link count that does not depend
        // on the plugin.
        const auto model = urdf::parseURDF(text);
        ASSERT_TRUE(model);
        if (const auto known = knownLinkCounts.find(file); known != knownLinkCounts.end()) {
            // Holds urdfdom's count against a fixed number, 52 for drchubo for example, so that
            // the comparison with the plugin's models does not rest on urdfdom alone.
            EXPECT_EQ(model->links_.size(), known->second);
        }
        UrdfPluginImpl impl;
        ErrorReporter reporter;
        const auto document = unboundAtExit(impl.parse(text, importOf(path.string()), reporter));
        ASSERT_TRUE(document);
        EXPECT_EQ(linkModels(document), model->links_.size());
        EXPECT_TRUE(reporter.getErrors().empty());

        // The same file once more, now by way of an import: the direct parse shows the number of
        // models, this shows that they evaluate.
        UrdfScene scene;
        EXPECT_TRUE(scene.load(path));
        EXPECT_EQ(scene.errors(), std::vector<std::string>{});
    }
}

TEST(UrdfRealRobots, RejectedRobotsAreReportedWithUrdfdomsReason)
{
    const auto directory = robotsDirectory();
    for (const auto& [file, reason] : rejectedRobots) {
        SCOPED_TRACE(file);
        const auto path = directory / file;
        UrdfPluginImpl impl;
        ErrorReporter reporter;
        EXPECT_FALSE(unboundAtExit(impl.parse(readFile(path), importOf(path.string()), reporter)));
        // Exactly one error, and checked with ASSERT because front() needs an element.
        ASSERT_EQ(reporter.getErrors().size(), 1u);
        // Null if the error is of another type; the parameter compared below exists on
        // StringParameterError.
        const auto error =
            std::dynamic_pointer_cast<StringParameterError>(reporter.getErrors().front());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->getErrorCode(), 10024u);
        // The parameter is the path as given to the import, then urdfdom's reason, ending for
        // example in "urdf/test/invalid.urdf: Error document empty."
        EXPECT_EQ(error->getParameter(), path.string() + ": " + reason);
    }
}

} // namespace
} // namespace velmora::Plugins::Urdf
