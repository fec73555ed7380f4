// The files the tool writes: a regular file is replaced whole, with its permissions, and through
// a link the file it names; what cannot be written raises naming the path and the reason, and
// leaves nothing behind.

#include "TextFile.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
protected:
    TextFileTest()
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-text-file-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
    }
    ~TextFileTest() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    static std::string contentOf(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

TEST_F(TextFileTest, ReplacesAFileWholeAndKeepsItsPermissions)
{
    const fs::path file = m_folder / "model.velmora";
    std::ofstream(file) << "an earlier and much longer text";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeTextFile(file.string(), "new");
    EXPECT_EQ(contentOf(file), "new");
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"model.velmora"});
}

TEST_F(TextFileTest, ThroughALinkReplacesTheFileItNames)
{
    const fs::path file = m_folder / "model.velmora";
    const fs::path link = m_folder / "latest.velmora";
    std::ofstream(file) << "earlier";
    fs::create_symlink(file.filename(), link);
    writeTextFile(link.string(), "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(contentOf(file), "new");
}

// The temporary file is made new: a link planted where one might be made (the path, ".tmp-" and
// the process id) is not written through, and the file it names keeps its text.
TEST_F(TextFileTest, ALinkPlantedAtATemporaryNameIsNotWrittenThrough)
{
    const fs::path file = m_folder / "model.velmora";
    const fs::path other = m_folder / "other.txt";
    std::ofstream(other) << "other";
    fs::create_symlink(other.filename(),
                       m_folder / ("model.velmora.tmp-" + std::to_string(::getpid())));
    writeTextFile(file.string(), "new");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(contentOf(file), "new");
    EXPECT_EQ(contentOf(other), "other");
}

TEST_F(TextFileTest, WhatCannotBeWrittenRaisesWithThePathAndTheReason)
{
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {(m_folder / "missing" / "model.velmora").string(), "No such file or directory"},
        {m_folder.string(), "it is a folder"},
        // A device is never opened: it has no file to replace.
        {"/dev/full", "it is no regular file"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        try {
            writeTextFile(path, "text");
            ADD_FAILURE() << "no raise";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write " + path + ": " + reason);
        }
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{});
}

} // namespace
} // namespace velmora::cli
