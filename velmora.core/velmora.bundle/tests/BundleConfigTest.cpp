/*
 * Exercises readBundleConfig on configurations written into a temporary tree. One group of tests
 * compares the name, version and dependency tokens it extracts, another the exact text and
 * position of its errors, and the last the model files it lists below the configuration's folder,
 * including links that form loops. The table-driven tests write each case to the same path and
 * stream its text into the failure message, which is what identifies a failing case.
 */
#include "TempTree.h"

#include "velmora/BundleConfig.h"
#include "velmora/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace velmora::Bundle {
namespace {

using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Replaces every "P" that stands for the source id at the start of an expected message.
std::string withSourceId(const std::string& message, const std::filesystem::path& config)
{
    // Dropping the first character removes the "P", so "P:2:7 BundleConfig ..." becomes the
    // configuration's path followed by ":2:7 BundleConfig ...". The message must therefore begin
    // with that letter.
    return config.string() + message.substr(1);
}

std::vector<std::string> dependencyTexts(const BundleConfig& bundle)
{
    std::vector<std::string> texts;
    for (const auto& token : bundle.dependencies) {
        texts.push_back(token.text);
    }
    return texts;
}

TEST(ReadBundleConfig, ReadsNameVersionAndDependencyTokens)
{
    struct Case {
        std::string text;
        std::string name;
        std::string version;
        std::vector<std::string> dependencies;
    };
    // The declared model may have another name and base ("Other is Base"), unquoted literals are
    // taken as their text (42 gives "42"), and `x.version` counts as the version. Unknown members
    // such as `other` are passed over, a missing version is empty, and a second model in the file
    // leaves the result unchanged.
    const std::vector<Case> cases = {
        {"config is BundleConfig:\n    name: \"Robots\"\n    version: \"1.0\"\n"
         "    dependencies: [\"Math==1.0\", \"Physics\"]\n",
         "Robots",
         "1.0",
         {"\"Math==1.0\"", "\"Physics\""}},
        {"Other is Base:\n    name: \"B\"\n", "B", "", {}},
        {"config is BundleConfig:\n    name: 42\n", "42", "", {}},
        {"config is BundleConfig:\n    name: Physics\n    version: 2\n", "Physics", "2", {}},
        {"config is BundleConfig:\n    name: \"\"\"Tri\"\"\"\n", "Tri", "", {}},
        {"config is BundleConfig:\n    other: 3\n    name: \"A\"\n    x.version: \"3\"\n",
         "A",
         "3",
         {}},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies: []\n", "A", "", {}},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies: [1, \"B\"]\n",
         "A",
         "",
         {"1", "\"B\""}},
        {"\xEF\xBB\xBF"
         "config is BundleConfig:\n    name: \"Bom\"\n",
         "Bom",
         "",
         {}},
        {"config is BundleConfig:\n    name: \"A\"\n\nLater:\n    name: \"B\"\n", "A", "", {}},
    };
    test::TempTree tree;
    for (const auto& c : cases) {
        const auto config = tree.write("b/config.velmora", c.text);
        const auto bundle = readBundleConfig(config);
        EXPECT_EQ(bundle.name, c.name) << c.text;
        EXPECT_EQ(bundle.version, c.version) << c.text;
        EXPECT_EQ(bundle.configPath, config) << c.text;
        // Dependency tokens keep their source text, quotes included, and even the number 1 is kept
        // here. The quotes come off later, in dependencyText.
        EXPECT_EQ(dependencyTexts(bundle), c.dependencies) << c.text;
        // Reading a configuration resolves nothing; this list is filled by resolveDependencies.
        EXPECT_TRUE(bundle.resolvedDependencies.empty());
    }
}

TEST(ReadBundleConfig, KeepsTheLexedPositionOfDependencyTokens)
{
    test::TempTree tree;
    const auto config =
        tree.write("b/config.velmora",
                   "config is BundleConfig:\n    name: \"A\"\n    dependencies: [\"M==1\"]\n");
    const auto bundle = readBundleConfig(config);
    ASSERT_EQ(bundle.dependencies.size(), 1u);
    EXPECT_EQ(bundle.dependencies[0].kind, TokenType::String);
    // Positions count from 1: four spaces, "dependencies:", a space and the bracket fill columns 1
    // to 19 of the third line, so the opening quote is at column 20. Errors about unsatisfied
    // dependencies are reported at this position.
    EXPECT_EQ(bundle.dependencies[0].line, 3u);
    EXPECT_EQ(bundle.dependencies[0].column, 20u);
}

TEST(ReadBundleConfig, MalformedConfigurationsRaiseWithPosition)
{
    struct Case {
        std::string text;
        std::string message; // "P" stands for the source id
    };
    // The position tells which check failed. A missing name points at the model's own name, hence
    // 2:7 after "const ". A member without a value points at the member, as in 3:5, while a value
    // of the wrong kind points at the value: 3:19 for `dependencies: 5`, or 3:25 for the -1 inside
    // an array. A file without any model gives 1:1.
    const std::vector<Case> cases = {
        {"", "P:1:1 Missing \"config is BundleConfig:\""},
        {"# only a comment\n", "P:1:1 Missing \"config is BundleConfig:\""},
        {"x is Int: 1\n",
         "P:1:1 \"config is BundleConfig:\" missing. Tip: must be on a line of it's own"},
        {"import \"a.urdf\"\nconfig is BundleConfig:\n    name: \"A\"\n",
         "P:1:1 \"config is BundleConfig:\" missing. Tip: must be on a line of it's own"},
        {"config is BundleConfig:\n    version: \"1\"\n", "P:1:1 BundleConfig must contain a name"},
        {"\nconst Cfg is BundleConfig:\n    version: \"1\"\n",
         "P:2:7 BundleConfig must contain a name"},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies: \"Math\"\n",
         "P:3:19 Dependencies must be array"},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies: 5\n",
         "P:3:19 Dependencies must be array"},
        {"config is BundleConfig:\n    name is String\n",
         "P:2:5 BundleConfig member name must have a value"},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies is String\n",
         "P:3:5 BundleConfig member dependencies must have a value"},
        {"config is BundleConfig:\n    name: \"A\"\n    version is String\n",
         "P:3:5 BundleConfig member version must have a value"},
        {"config is BundleConfig:\n    name:\n",
         "P:2:5 BundleConfig member name must have a value"},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies:\n    version: \"1\"\n",
         "P:3:5 BundleConfig member dependencies must have a value"},
        {"config is BundleConfig:\n    name: \"A\"\n    version:",
         "P:3:5 BundleConfig member version must have a value"},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies: [\"B\",\n        )\n",
         "P:3:5 BundleConfig member dependencies must have a value"},
        {"config is BundleConfig:\n    name: f(1)\n",
         "P:2:11 BundleConfig member name must be a literal"},
        {"config is BundleConfig:\n    name: \"A\"\n    version: 1 + 2\n",
         "P:3:14 BundleConfig member version must be a literal"},
        {"config is BundleConfig:\n    name: \"A\"\n    dependencies: [\"B\", -1]\n",
         "P:3:25 Dependency must be a literal"},
    };
    test::TempTree tree;
    for (const auto& c : cases) {
        const auto config = tree.write("b/config.velmora", c.text);
        try {
            readBundleConfig(config);
            // Without this line, a text that is read without an exception would let the case pass
            // unnoticed.
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), withSourceId(c.message, config)) << c.text;
        }
    }
}

TEST(ReadBundleConfig, SyntaxErrorsAreDroppedSilently)
{
    test::TempTree tree;
    // The third line is no valid member and `notes` has no value, yet the name read before them is
    // still returned and nothing is thrown.
    const auto config = tree.write(
        "b/config.velmora", "config is BundleConfig:\n    name: \"A\"\n    ): ?\n    notes:\n");
    EXPECT_EQ(readBundleConfig(config).name, "A");
}

TEST(ReadBundleConfig, MissingFileRaisesTheReaderError)
{
    test::TempTree tree;
    const auto config = tree.path("none/config.velmora");
    // The inner handler checks the message and rethrows, so that EXPECT_THROW still sees the
    // exception and checks its type. A catch alone would also pass if nothing were thrown.
    EXPECT_THROW(
        {
            try {
                readBundleConfig(config);
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "Failed to open file \"" + config.string() + "\"");
                throw;
            }
        },
        std::runtime_error);
}

TEST(ReadBundleConfig, ListsTheModelFilesOfItsDirectoryTree)
{
    test::TempTree tree;
    const auto config = tree.bundle("b", "B");
    // Just the configuration that was read is left out of the list, by comparing whole paths. A
    // config.velmora in a subfolder and a config.yorsk beside the one read are therefore listed as
    // model files.
    const std::vector<std::filesystem::path> expected = {
        tree.write("b/top.velmora", ""),         tree.write("b/arms/left/x.velmora", ""),
        tree.write("b/arms/config.velmora", ""), tree.write("b/config.yorsk", ""),
        tree.write("b/old.yorsk", ""),
    };
    // None of these may be listed. The extension is compared case-sensitively, ".velmora" is a
    // file name without an extension for std::filesystem, and a directory is walked into whatever
    // its name ends in.
    tree.write("b/upper.VELMORA", "");
    tree.write("b/.velmora", "");
    tree.write("b/notes.txt", "");
    tree.write("b/velmora", "");
    tree.mkdir("b/empty.velmora");

    log::LogCapture capture;
    const auto bundle = readBundleConfig(config);
    // Directory iteration has no specified order, so the comparison must ignore it.
    EXPECT_THAT(bundle.files, UnorderedElementsAreArray(expected));
    EXPECT_TRUE(
        capture.contains("Found .yorsk file for bundle B: " + tree.path("b/old.yorsk").string() +
                         ", consider migrating to .velmora"));
    EXPECT_TRUE(capture.contains("Found Velmora file for bundle B: " +
                                 tree.path("b/top.velmora").string()));
}

TEST(ReadBundleConfig, TheConfigurationReadIsNoModelFileOfItsBundle)
{
    test::TempTree tree;
    const auto config =
        tree.write("b/config.yorsk", "config is BundleConfig:\n    name: \"Old\"\n");
    // With no config.velmora involved, the legacy file is itself the configuration and is skipped,
    // while another .yorsk file beside it is still listed.
    const auto model = tree.write("b/m.yorsk", "");
    const auto bundle = readBundleConfig(config);
    EXPECT_EQ(bundle.name, "Old");
    EXPECT_EQ(bundle.files, std::vector<std::filesystem::path>{model});
}

TEST(ReadBundleConfig, SymbolicLinkLoopsEndTheListing)
{
    test::TempTree tree;
    const auto config = tree.bundle("b", "B");
    const auto model = tree.write("b/sub/m.velmora", "");
    // One link leads to the bundle's folder and the other to the folder that holds the link. Both
    // resolve to canonical paths already visited, which ends the recursion and keeps the model
    // from being listed again.
    std::filesystem::create_directory_symlink(tree.path("b"), tree.path("b/sub/back"));
    std::filesystem::create_directory_symlink(tree.path("b/sub"), tree.path("b/sub/self"));

    const auto bundle = readBundleConfig(config);
    ASSERT_EQ(bundle.files.size(), 1u);
    // Canonical paths are compared, so the test does not depend on the route by which the file was
    // reached.
    EXPECT_EQ(std::filesystem::canonical(bundle.files[0]), std::filesystem::canonical(model));
}

// A link whose kind cannot be read, a loop of links, leads nowhere: it is skipped, unless its
// name makes it a model file, which is listed so that its read refuses it by its path.
TEST(ReadBundleConfig, LinksInALoopAreListedOnlyAsModelFiles)
{
    test::TempTree tree;
    const auto config = tree.bundle("b", "B");
    const auto model = tree.write("b/m.velmora", "");
    // The first link points at itself, the next two at each other, and the last is a self-loop
    // whose name ends in the model extension. For none of them can the kind be read, so the
    // extension alone decides, and just the last is listed.
    std::filesystem::create_symlink(tree.path("b/loop"), tree.path("b/loop"));
    std::filesystem::create_symlink(tree.path("b/there"), tree.path("b/back"));
    std::filesystem::create_symlink(tree.path("b/back"), tree.path("b/there"));
    std::filesystem::create_symlink(tree.path("b/loop.velmora"), tree.path("b/loop.velmora"));

    const auto bundle = readBundleConfig(config);
    EXPECT_THAT(bundle.files, UnorderedElementsAre(model, tree.path("b/loop.velmora")));
}

} // namespace
} // namespace velmora::Bundle
