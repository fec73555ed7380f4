/*
 * Checks capturing, level restoration and level names against the one logger that all these tests
 * share, so each change to its level has to be undone before a test ends.
 */
#include "velmora/Log.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using velmora::log::LogCapture;

TEST(Log, CaptureRecordsFormattedMessagesWithLevels)
{
    LogCapture capture;
    VELMORA_LOG_WARN("Conflicting plugins for file extension: {}", ".urdf");
    VELMORA_LOG_TRACE("hidden {}", 1);
    const auto lines = capture.lines();
    // Stops the test here on a wrong count, as the indexing below would read out of range.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, spdlog::level::warn);
    EXPECT_EQ(lines[0].text, "Conflicting plugins for file extension: .urdf");
    EXPECT_EQ(capture.texts(spdlog::level::trace), std::vector<std::string>{"hidden 1"});
}

TEST(Log, CaptureRestoresTheLoggerLevel)
{
    const auto before = velmora::log::logger().level();
    {
        LogCapture capture;
    }
    EXPECT_EQ(velmora::log::logger().level(), before);
}

TEST(Log, SetLevelByName)
{
    const auto before = velmora::log::logger().level();
    velmora::log::setLevel("error");
    EXPECT_EQ(velmora::log::logger().level(), spdlog::level::err);
    EXPECT_THROW(
        {
            try {
                velmora::log::setLevel("verbose");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "verbose is not a valid loglevel");
                // Rethrown so that EXPECT_THROW still sees the exception after its message is
                // checked.
                throw;
            }
        },
        std::runtime_error);
    velmora::log::logger().set_level(before);
}

} // namespace
