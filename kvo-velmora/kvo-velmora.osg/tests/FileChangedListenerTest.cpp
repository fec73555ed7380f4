// The file watch: polls at most every 0.301 s of its clock, reloads on any other write time,
// survives a file that vanishes for a while, and works without an application. Frames are driven
// by a test clock, never by waiting.

#include "kvovelmora/FileChangedListener.h"
#include "kvovelmora/VisualEntryPoints.h"

#include "TempTree.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A clock that moves only when the test moves it.
struct TestClock {
    std::chrono::steady_clock::time_point now{};
    FileChangedListener::Clock clock()
    {
        return [this] { return now; };
    }
};

class FileChangedListenerTest : public ::testing::Test {
protected:
    FileChangedListenerTest()
    {
        app->setAutoStepping(false);
        app->setSceneLoader([this](kvoOSG::ExampleApplication&) { ++loads; });
    }

    // Sets the file's write time `seconds` after a fixed moment.
    void touch(int seconds) const
    {
        fs::last_write_time(file,
                            fs::file_time_type(std::chrono::seconds(1'700'000'000 + seconds)));
    }

    // Runs frames 0.1 s apart, from the clock's time on.
    void frames(FileChangedListener& listener, int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.now += 100ms;
            listener.preFrame(app.get());
            listener.postFrame(app.get());
        }
    }

    velmora::test::TempTree files;
    const fs::path file = files.write("model.velmora", "Scene is Physics3D.System\n");
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    TestClock clock;
    int loads = 0;
};

TEST_F(FileChangedListenerTest, PollsEveryFourthFrameOfATenthOfASecond)
{
    touch(0);
    FileChangedListener listener(file.string(), clock.clock());
    // Polls at 0.4 s (first: records), 0.8 s, 1.2 s, ...: a change becomes a reload at the next
    // poll after it, never between polls.
    const struct {
        int framesBefore;
        int touchAt;
        int reloadsAfter;
    } steps[] = {
        {4, 1, 0}, // 0.4 s: the first poll records the time touched before it.
        {3, 2, 0}, // 0.7 s: no poll since 0.4 s.
        {1, 3, 1}, // 0.8 s: the poll sees time 2.
        {4, 4, 2}, // 1.2 s: sees 3; touched again to 4 right after.
        {3, 4, 2}, // 1.5 s: no poll.
        {1, 4, 3}, // 1.6 s: sees 4.
        {8, 4, 3}, // 2.4 s: nothing new.
    };
    for (const auto& step : steps) {
        frames(listener, step.framesBefore);
        EXPECT_EQ(loads, step.reloadsAfter);
        touch(step.touchAt);
    }
    EXPECT_EQ(app->getNumReloads(), 3u);
}

TEST_F(FileChangedListenerTest, TwoTouchesInOneIntervalReloadOnceAndAnOlderTimeReloads)
{
    touch(10);
    FileChangedListener listener(file.string(), clock.clock());
    frames(listener, 4);
    touch(11);
    touch(12);
    frames(listener, 4);
    EXPECT_EQ(loads, 1);
    // A restored copy: the time goes back, and that is a change too.
    touch(5);
    frames(listener, 4);
    EXPECT_EQ(loads, 2);
    // The same older time again is no change.
    touch(5);
    frames(listener, 4);
    EXPECT_EQ(loads, 2);
}

TEST_F(FileChangedListenerTest, VanishedFileIsWarnedAboutAndPolledAgain)
{
    touch(0);
    FileChangedListener listener(file.string(), clock.clock());
    frames(listener, 4);
    const fs::path aside = file.string() + ".saving";
    fs::rename(file, aside);
    velmora::log::LogCapture log(spdlog::level::warn);
    frames(listener, 4);
    EXPECT_EQ(log.texts(spdlog::level::warn).size(), 1u);
    EXPECT_EQ(loads, 0);
    // Back after the save, newer: the next poll reloads.
    fs::rename(aside, file);
    touch(30);
    frames(listener, 3);
    EXPECT_EQ(loads, 0);
    frames(listener, 1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(log.texts(spdlog::level::warn).size(), 1u);
}

TEST_F(FileChangedListenerTest, WithoutApplicationAChangeIsWarnedAbout)
{
    touch(0);
    FileChangedListener listener(file.string(), clock.clock());
    clock.now += 400ms;
    listener.preFrame(nullptr);
    touch(1);
    velmora::log::LogCapture log(spdlog::level::warn);
    clock.now += 400ms;
    listener.preFrame(nullptr);
    EXPECT_EQ(log.texts(spdlog::level::warn),
              std::vector<std::string>{file.string() +
                                       " was changed on disk, but there is no application to "
                                       "reload"});
    listener.postFrame(nullptr);
}

TEST_F(FileChangedListenerTest, MissingFileIsRefusedAndTwoListenersPollOnTheirOwn)
{
    const std::string missing = (files.root() / "missing.velmora").string();
    try {
        FileChangedListener listener(missing);
        FAIL() << "a missing file was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "File does not exist: " + missing);
    }
    EXPECT_THROW(add_file_changed_listener(app.get(), missing), std::runtime_error);
    EXPECT_TRUE(app->getListeners().empty());
    EXPECT_THROW(add_file_changed_listener(nullptr, file.string()), std::invalid_argument);

    // Two watches of one file, on the real clock: each is registered and polls for itself.
    add_file_changed_listener(app.get(), file.string());
    add_file_changed_listener(app.get(), file.string());
    ASSERT_EQ(app->getListeners().size(), 2u);
    EXPECT_NE(app->getListeners()[0], app->getListeners()[1]);
    EXPECT_EQ(app->getListeners()[0]->getName(), "FileChangedListener");

    touch(0);
    FileChangedListener first(file.string(), clock.clock());
    clock.now += 200ms;
    FileChangedListener second(file.string(), clock.clock());
    clock.now += 200ms;
    first.preFrame(app.get());
    second.preFrame(app.get());
    touch(1);
    clock.now += 200ms;
    // The second's first poll is due now; it only records the new time.
    first.preFrame(app.get());
    second.preFrame(app.get());
    EXPECT_EQ(loads, 0);
    clock.now += 200ms;
    first.preFrame(app.get());
    second.preFrame(app.get());
    EXPECT_EQ(loads, 1);
}

} // namespace
} // namespace kvovelmora
