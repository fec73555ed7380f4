// The scene graph's notifications as log records: each severity at its level, line ends
// dropped, and only what the logger's level lets through asked of the scene graph.

#include "kvoOSG/NotifyToLog.h"
#include "velmora/Log.h"
#include "velmora/LogCapture.h"

#include <osg/Notify>

#include <gtest/gtest.h>

namespace kvoOSG {
namespace {

class NotifyToLogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        velmora::log::logger().set_level(level);
        osg::setNotifyHandler(new osg::StandardNotifyHandler());
        osg::setNotifyLevel(osg::NOTICE);
    }

    const spdlog::level::level_enum level = velmora::log::logger().level();
};

TEST_F(NotifyToLogTest, EachSeverityIsARecordAtItsLevel)
{
    const struct {
        osg::NotifySeverity severity;
        spdlog::level::level_enum level;
    } cases[] = {
        {osg::ALWAYS, spdlog::level::warn},    {osg::FATAL, spdlog::level::critical},
        {osg::WARN, spdlog::level::warn},      {osg::NOTICE, spdlog::level::info},
        {osg::INFO, spdlog::level::debug},     {osg::DEBUG_INFO, spdlog::level::trace},
        {osg::DEBUG_FP, spdlog::level::trace},
    };
    velmora::log::LogCapture log;
    logSceneGraphNotifications();
    for (const auto& c : cases) {
        log.clear();
        osg::notify(c.severity) << "Cannot read the plug-in \r\n" << std::flush;
        osg::notify(c.severity) << " \n" << std::flush;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.severity;
        EXPECT_EQ(lines[0].level, c.level) << c.severity;
        EXPECT_EQ(lines[0].text, "Cannot read the plug-in") << c.severity;
    }
}

// While a file is read, its notifications name it, the innermost file of nested reads, with
// its control characters escaped; before and after, they do not.
TEST_F(NotifyToLogTest, NotificationsWhileAFileIsReadNameIt)
{
    velmora::log::LogCapture log;
    logSceneGraphNotifications();
    const auto notified = [&log] {
        log.clear();
        osg::notify(osg::WARN) << "Failed to locate <instance_material> with symbol paint\n"
                               << std::flush;
        return log.texts();
    };
    const std::string text = "Failed to locate <instance_material> with symbol paint";
    {
        const NotifyingFile outer("/m/robot.urdf");
        {
            const NotifyingFile inner("/m/new\nline.dae");
            EXPECT_EQ(notified(), std::vector<std::string>{"/m/new\\nline.dae: " + text});
        }
        EXPECT_EQ(notified(), std::vector<std::string>{"/m/robot.urdf: " + text});
    }
    EXPECT_EQ(notified(), std::vector<std::string>{text});
}

TEST_F(NotifyToLogTest, TheSceneGraphNotifiesWhatTheLoggerLetsThrough)
{
    const struct {
        spdlog::level::level_enum level;
        osg::NotifySeverity lowest;
    } cases[] = {
        {spdlog::level::trace, osg::DEBUG_FP}, {spdlog::level::debug, osg::INFO},
        {spdlog::level::info, osg::NOTICE},    {spdlog::level::warn, osg::WARN},
        {spdlog::level::err, osg::FATAL},      {spdlog::level::critical, osg::FATAL},
        {spdlog::level::off, osg::ALWAYS},
    };
    for (const auto& c : cases) {
        velmora::log::logger().set_level(c.level);
        logSceneGraphNotifications();
        EXPECT_EQ(osg::getNotifyLevel(), c.lowest) << c.level;
    }
}

} // namespace
} // namespace kvoOSG
