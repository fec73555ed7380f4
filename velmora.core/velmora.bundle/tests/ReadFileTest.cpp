/*
 * Checks how files are read into strings, through a throwing call and one that returns its failure
 * as text. Each test builds its files in a temporary tree, and two of them run tables of cases
 * through the same assertions. readFile drops a leading byte order mark and throws on a path it
 * cannot read. readRegularFile returns either content or a reason, and unreadableReason must give
 * that same reason for the same path and limit.
 */
#include "TempTree.h"

#include "velmora/ReadFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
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
    // The hex escapes end where they should because neither M nor x is a hex digit. The explicit
    // length 3 keeps the bytes after the NUL, where a plain literal would stop at "a".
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
    test::TempTree tree;
    for (const auto& c : cases) {
        const auto file = tree.write("f.velmora", c.content);
        EXPECT_EQ(readFile(file), c.expected) << c.name;
        EXPECT_EQ(readFile(file.string()), c.expected) << c.name;
    }
}

TEST(ReadFile, UnreadablePathsRaiseWithTheQuotedPath)
{
    test::TempTree tree;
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

// An empty `failure` marks a case that must be read successfully.
struct HostileCase {
    std::string name;
    std::filesystem::path path;
    std::uintmax_t sizeLimit;
    std::string failure;
};

// Only a regular file within the limit is read; nothing else is waited for or read at all.
TEST(ReadFile, AnythingButARegularFileWithinTheLimitIsRefusedWithTheReason)
{
    test::TempTree tree;
    const auto fifo = tree.path("pipe.velmora");
    // With no writer, a blocking open of this pipe would wait forever, so a regression shows up as
    // a hanging test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zeroLink = tree.path("zero.velmora");
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    const auto five = tree.write("five.velmora", "12345");
    // A link may be made before its target exists, so the two can point at each other.
    const auto loop = tree.path("loop.velmora");
    std::filesystem::create_symlink(tree.path("back.velmora"), loop);
    std::filesystem::create_symlink(loop, tree.path("back.velmora"));
    const std::vector<HostileCase> cases = {
        {"loop of links", loop, maxFileSize, "is a loop of symbolic links"},
        {"directory", tree.mkdir("dir.velmora"), maxFileSize, "is a directory"},
        {"FIFO without a writer", fifo, maxFileSize, "is not a regular file"},
        {"device", "/dev/zero", maxFileSize, "is not a regular file"},
        {"link to a device", zeroLink, maxFileSize, "is not a regular file"},
        {"larger than the limit", five, 4, "is larger than 4 bytes"},
        {"missing", tree.path("gone.velmora"), maxFileSize,
         "cannot be opened (No such file or directory)"},
        {"at the limit", five, 5, ""},
    };
    // The limit is inclusive: the five bytes of "12345" fail with limit 4 and pass with limit 5,
    // the one case that expects content.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unreadableReason(c.path, c.sizeLimit), c.failure);
        const auto read = readRegularFile(c.path, c.sizeLimit);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.content, c.failure.empty() ? "12345" : "");
    }
}

// Such a file may also grow while it is read: the limit holds for the bytes read.
TEST(ReadFile, AFileWhoseSizeShowsZeroIsReadToItsEndWithinTheLimit)
{
    const auto read = readRegularFile("/proc/self/status");
    ASSERT_TRUE(read.ok()) << read.failure;
    // The leading newline keeps "PPid:" and "TracerPid:" from matching.
    EXPECT_NE(read.content.find("\nPid:"), std::string::npos);
    // A check of the reported size alone would let this through, as zero is below 8. The bytes
    // already read must not be returned either.
    const auto cut = readRegularFile("/proc/self/status", 8);
    EXPECT_EQ(cut.failure, "is larger than 8 bytes");
    EXPECT_EQ(cut.content, "");
}

} // namespace
} // namespace velmora
