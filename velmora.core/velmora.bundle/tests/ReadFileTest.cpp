#include "TempTree.h"

#include "velmora/ReadFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora {
namespace {

struct ReadCase {
    std::string name;
    std::string content;
    std::string expected;
};

TEST(ReadFile, ReturnsTheWholeContentWithoutByteOrderMark)
{
    const std::vector<ReadCase> cases = {
        {"plain", "M:\n    x: 1\n", "M:\n    x: 1\n"},
        {"bom", "\xEF\xBB\xBFM:\n", "M:\n"},
        {"bom only", "\xEF\xBB\xBF", ""},
        {"shorter than a bom", "ab", "ab"},
        {"partial bom kept", "\xEF\xBBx", "\xEF\xBBx"},
        {"carriage returns kept", "a\r\nb", "a\r\nb"},
        {"empty", "", ""},
        {"embedded nul", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    testing::TempTree tree;
    for (const auto& c : cases) {
        const auto file = tree.write("f.velmora", c.content);
        EXPECT_EQ(readFile(file), c.expected) << c.name;
        EXPECT_EQ(readFile(file.string()), c.expected) << c.name;
    }
}

TEST(ReadFile, UnreadablePathsRaiseWithTheQuotedPath)
{
    testing::TempTree tree;
    const auto missing = tree.path("missing.velmora");
    const auto directory = tree.mkdir("dir");
    for (const auto& path : {missing, directory}) {
        try {
            readFile(path.string());
            FAIL() << "no exception for " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Failed to open file \"" + path.string() + "\"");
        }
    }
}

} // namespace
} // namespace velmora
