// Writing a file whole through a temporary file beside it: what each link rule replaces and
// which permissions the result has, what cannot be written (the reason named, nothing left
// behind), and that nothing standing at a temporary name is written through.

#include "kvoUtil/ReplaceFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvoUtil {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string earlierText = "an earlier and much longer text";
// Unlike what any usual umask gives a new file.
constexpr fs::perms earlierPermissions =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;

class ReplaceFileTest : public ::testing::Test {
protected:
    ReplaceFileTest()
    {
        std::string pattern = (fs::temp_directory_path() / "kvo-replace-file-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        std::ofstream(path("fresh")) << "";
        m_newFilePermissions = fs::status(path("fresh")).permissions();
        fs::remove(path("fresh"));
    }
    ~ReplaceFileTest() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path path(const std::string& name) const { return m_folder / name; }

    // A file of the earlier text and permissions.
    void earlierFile(const std::string& name) const
    {
        std::ofstream(path(name)) << earlierText;
        fs::permissions(path(name), earlierPermissions);
    }

    static std::string contentOf(const fs::path& file)
    {
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    Names entries() const
    {
        Names names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void empty() const
    {
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            fs::remove_all(entry.path());
        }
    }

    fs::path m_folder;
    fs::perms m_newFilePermissions{};
};

// What stands at model.txt before the write, beside other.txt.
enum class Before { NOTHING, A_FILE, A_LINK_TO_OTHER };

TEST_F(ReplaceFileTest, EachRuleReplacesWhatItNamesWithItsPermissions)
{
    const struct {
        const char* what;
        LinkRule rule;
        Before before;
        // model.txt stays a link, and other.txt takes the new text.
        bool linkFollowed;
        bool permissionsKept;
    } cases[] = {
        {"a new file", LinkRule::REPLACE_LINK, Before::NOTHING, false, false},
        {"a new file, following links", LinkRule::FOLLOW_LINK, Before::NOTHING, false, false},
        {"a file replaced", LinkRule::REPLACE_LINK, Before::A_FILE, false, false},
        {"a file replaced in place", LinkRule::FOLLOW_LINK, Before::A_FILE, false, true},
        {"a link replaced", LinkRule::REPLACE_LINK, Before::A_LINK_TO_OTHER, false, false},
        {"a link followed", LinkRule::FOLLOW_LINK, Before::A_LINK_TO_OTHER, true, true},
    };
    const auto model = path("model.txt");
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        empty();
        earlierFile("other.txt");
        if (each.before == Before::A_FILE) {
            earlierFile("model.txt");
        } else if (each.before == Before::A_LINK_TO_OTHER) {
            fs::create_symlink("other.txt", model);
        }
        std::string error = "untouched";
        ASSERT_TRUE(replaceFile(model.string(), "new", each.rule, &error));
        EXPECT_EQ(error, "untouched");
        EXPECT_EQ(contentOf(model), "new");
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(model)), each.linkFollowed);
        EXPECT_EQ(contentOf(path("other.txt")), each.linkFollowed ? "new" : earlierText);
        EXPECT_EQ(fs::status(model).permissions(),
                  each.permissionsKept ? earlierPermissions : m_newFilePermissions);
        EXPECT_EQ(entries(), (Names{"model.txt", "other.txt"}));
    }
}

TEST_F(ReplaceFileTest, WhatCannotBeWrittenNamesThePathAndTheReasonAndLeavesNothing)
{
    earlierFile("plain.txt");
    fs::create_directory(path("folder"));
    fs::create_symlink("folder", path("folder-link"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", path("pipe-link"));
    const struct {
        std::string path;
        LinkRule rule;
        std::string reason;
    } cases[] = {
        {path("missing/model.txt").string(), LinkRule::REPLACE_LINK, "No such file or directory"},
        {path("missing/model.txt").string(), LinkRule::FOLLOW_LINK, "No such file or directory"},
        {path("plain.txt/model.txt").string(), LinkRule::REPLACE_LINK, "Not a directory"},
        {path("folder").string(), LinkRule::REPLACE_LINK, "it is a folder"},
        {path("folder-link").string(), LinkRule::FOLLOW_LINK, "it is a folder"},
        // A folder that takes no new file, not even from the superuser.
        {"/sys/kvo-replace-file-test", LinkRule::REPLACE_LINK, "Permission denied"},
        {"/sys/kvo-replace-file-test", LinkRule::FOLLOW_LINK, "Permission denied"},
        // A pipe without a reader would hold the write for ever; a device has no file to
        // replace: neither is opened.
        {path("pipe").string(), LinkRule::FOLLOW_LINK, "it is no regular file"},
        {path("pipe-link").string(), LinkRule::FOLLOW_LINK, "it is no regular file"},
        {"/dev/full", LinkRule::FOLLOW_LINK, "it is no regular file"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        std::string error;
        EXPECT_FALSE(replaceFile(each.path, "text", each.rule, &error));
        EXPECT_EQ(error, "cannot write " + each.path + ": " + each.reason);
    }
    EXPECT_EQ(entries(), (Names{"folder", "folder-link", "pipe", "pipe-link", "plain.txt"}));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path("pipe"))));
    EXPECT_TRUE(fs::is_empty(path("folder")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path("folder-link"))));
    EXPECT_EQ(contentOf(path("plain.txt")), earlierText);
    EXPECT_FALSE(fs::exists("/sys/kvo-replace-file-test"));
    for (const auto& entry : fs::directory_iterator("/dev")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("full.tmp-")) << entry.path();
    }
}

// While it lives, no file of the process may grow past `bytes`: a write beyond fails (EFBIG)
// instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_earlier);
        const rlimit limited{bytes, m_earlier.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        m_earlierHandler = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_earlier);
        ::signal(SIGXFSZ, m_earlierHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_earlier{};
    ::sighandler_t m_earlierHandler = nullptr;
};

TEST_F(ReplaceFileTest, AWriteThatFailsHalfWayLeavesTheEarlierFileAndNoTemporary)
{
    const auto model = path("model.txt");
    for (const auto rule : {LinkRule::REPLACE_LINK, LinkRule::FOLLOW_LINK}) {
        earlierFile("model.txt");
        std::string error;
        bool written = true;
        {
            // Nothing is printed while the limit holds: the output may be a file.
            const FileSizeLimit limit(earlierText.size());
            written = replaceFile(model.string(), earlierText + earlierText, rule, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, "cannot write " + model.string() + ": File too large");
        EXPECT_EQ(contentOf(model), earlierText);
        EXPECT_EQ(entries(), Names{"model.txt"});
    }
}

// Content that comes in pieces is the pieces joined; pieces after a failed write are passed
// over and the failure is reported as for whole bytes.
TEST_F(ReplaceFileTest, ContentInPiecesIsWrittenJoinedAndStopsAtAFailure)
{
    const auto model = path("model.txt");
    const std::vector<std::string> pieces = {earlierText, "", "+", earlierText};
    std::size_t handed = 0;
    const FileContent content = [&](const auto& piece) {
        for (const auto& each : pieces) {
            piece(each);
            ++handed;
        }
    };
    ASSERT_TRUE(replaceFile(model.string(), content, LinkRule::REPLACE_LINK));
    EXPECT_EQ(contentOf(model), earlierText + "+" + earlierText);

    earlierFile("model.txt");
    handed = 0;
    std::string error;
    bool written = true;
    {
        const FileSizeLimit limit(earlierText.size());
        written = replaceFile(model.string(), content, LinkRule::REPLACE_LINK, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(handed, pieces.size());
    EXPECT_EQ(error, "cannot write " + model.string() + ": File too large");
    EXPECT_EQ(contentOf(model), earlierText);
    EXPECT_EQ(entries(), Names{"model.txt"});
}

TEST_F(ReplaceFileTest, WhatStandsAtATemporaryNameIsNotWrittenThrough)
{
    earlierFile("other.txt");
    const std::string taken = "model.txt.tmp-" + std::to_string(::getpid()) + "-0";
    fs::create_symlink("other.txt", path(taken));
    for (const auto rule : {LinkRule::REPLACE_LINK, LinkRule::FOLLOW_LINK}) {
        ASSERT_TRUE(replaceFile(path("model.txt").string(), "new", rule));
        EXPECT_EQ(contentOf(path("model.txt")), "new");
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path("model.txt"))));
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path(taken))));
    EXPECT_EQ(contentOf(path("other.txt")), earlierText);
    EXPECT_EQ(entries(), (Names{"model.txt", taken, "other.txt"}));
}

// A target whose name a temporary name would make too long for a folder entry is written all
// the same, through a temporary whose name is cut; two such names that begin alike get
// temporaries of their own.
TEST_F(ReplaceFileTest, ANameUpToTheLongestAFolderTakesIsWritten)
{
    const std::string common(230, 'n');
    const Names names{std::string(250, 'a'), std::string(NAME_MAX, 'b'), common + "-first.txt",
                      common + "-second.txt"};
    for (const auto rule : {LinkRule::REPLACE_LINK, LinkRule::FOLLOW_LINK}) {
        empty();
        for (const auto& name : names) {
            SCOPED_TRACE(name.size());
            std::string error;
            EXPECT_TRUE(replaceFile(path(name).string(), name, rule, &error)) << error;
            EXPECT_EQ(contentOf(path(name)), name);
        }
        auto sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(entries(), sorted);
    }
}

// Leaves behind what a write killed half-way leaves: a child process starts to write the file
// and ends in the middle of it. Its process id.
::pid_t killedWrite(const fs::path& file)
{
    const ::pid_t child = ::fork();
    if (child == 0) {
        replaceFile(
            file.string(),
            [](const auto& piece) {
                piece("half");
                ::_exit(0);
            },
            LinkRule::FOLLOW_LINK);
        ::_exit(1);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// A file a user names is written after the temporaries of it that an earlier, killed process
// left behind are removed: only those of that very name, of a process that is gone, last
// written before this one started. Everything else stays.
TEST_F(ReplaceFileTest, TemporariesThatAKilledWriteLeftAreRemoved)
{
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& name : Names{"model.txt", std::string(250, 'l')}) {
        SCOPED_TRACE(name.size());
        empty();
        earlierFile(name);
        const std::string gone = std::to_string(killedWrite(path(name)));
        Names left = entries();
        std::erase(left, name);
        ASSERT_EQ(left.size(), 1u);
        // Written since this process started: it could be another writer's, and stays.
        ASSERT_TRUE(replaceFile(path(name).string(), "new", LinkRule::FOLLOW_LINK));
        EXPECT_TRUE(fs::exists(path(left.front())));
        fs::last_write_time(path(left.front()), anHourAgo);

        const std::string running = "1";
        const std::string mine = std::to_string(::getpid());
        const Names staying{
            name + ".tmp-" + running + "-0",  // of a running process
            name + ".tmp-" + mine + "-5",     // of this process
            "other.txt.tmp-" + gone + "-0",   // of another file
            name + ".bak.tmp-" + gone + "-0", // of a name that begins alike
            name + ".tmp-" + gone + "-x",     // no temporary name
            name + ".tmp-" + gone,            // no number
        };
        for (const auto& each : staying) {
            if (each.size() <= NAME_MAX) {
                std::ofstream(path(each)) << "stale";
                fs::last_write_time(path(each), anHourAgo);
            }
        }
        ASSERT_TRUE(replaceFile(path(name).string(), "newer", LinkRule::FOLLOW_LINK));
        EXPECT_EQ(contentOf(path(name)), "newer");
        EXPECT_FALSE(fs::exists(path(left.front())));
        for (const auto& each : staying) {
            EXPECT_TRUE(each.size() > NAME_MAX || fs::exists(path(each))) << each;
        }
    }
}

} // namespace
} // namespace kvoUtil
