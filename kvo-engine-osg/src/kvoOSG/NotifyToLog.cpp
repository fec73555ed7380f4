/*
 * Turns scene-graph notifications into log records through a handler set for the whole scene
 * graph. One table serves two ends: the level of each record, and the threshold beyond which the
 * scene graph does not notify at all. The file a record names comes from a thread-local pointer to
 * the innermost NotifyingFile, which remembers the one around it; they must therefore end in
 * reverse order, on the thread that made them.
 */
#include "kvoOSG/NotifyToLog.h"

#include "velmora/EchoedText.h"
#include "velmora/Log.h"

#include <osg/Notify>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace kvoOSG {
namespace {

constexpr std::array<std::pair<osg::NotifySeverity, spdlog::level::level_enum>, 7> levels{{
    {osg::ALWAYS, spdlog::level::warn},
    {osg::FATAL, spdlog::level::critical},
    {osg::WARN, spdlog::level::warn},
    {osg::NOTICE, spdlog::level::info},
    {osg::INFO, spdlog::level::debug},
    {osg::DEBUG_INFO, spdlog::level::trace},
    {osg::DEBUG_FP, spdlog::level::trace},
}};

// The innermost file of this thread's notifications; null for none.
thread_local const NotifyingFile* notifyingFile = nullptr;

spdlog::level::level_enum levelOf(osg::NotifySeverity severity)
{
    const auto found = std::find_if(levels.begin(), levels.end(), [severity](const auto& pair) {
        return pair.first == severity;
    });
    return found != levels.end() ? found->second : spdlog::level::trace;
}

class LogNotifyHandler : public osg::NotifyHandler {
public:
    void notify(osg::NotifySeverity severity, const char* message) override
    {
        std::string_view text(message ? message : "");
        const auto end = text.find_last_not_of(" \t\r\n");
        // For a text of blanks alone the search gives npos, and the text is cut to nothing.
        text = text.substr(0, end == std::string_view::npos ? 0 : end + 1);
        if (text.empty()) {
            return;
        }
        if (const auto* file = notifyingFile) {
            SPDLOG_LOGGER_CALL(&velmora::log::logger(), levelOf(severity), "{}: {}",
                               velmora::escapedControls(file->path()), text);
        } else {
            SPDLOG_LOGGER_CALL(&velmora::log::logger(), levelOf(severity), "{}", text);
        }
    }
};

} // namespace

void logSceneGraphNotifications()
{
    osg::setNotifyHandler(new LogNotifyHandler());
    // Severities grow numerically with detail, so the maximum is the most detailed one the logger
    // accepts: at info that is NOTICE, as INFO maps to debug.
    osg::NotifySeverity lowest = osg::ALWAYS;
    for (const auto& [severity, level] : levels) {
        if (velmora::log::logger().should_log(level)) {
            lowest = std::max(lowest, severity);
        }
    }
    osg::setNotifyLevel(lowest);
}

NotifyingFile::NotifyingFile(std::string path)
    : m_path(std::move(path))
    , m_outer(notifyingFile)
{
    notifyingFile = this;
}

NotifyingFile::~NotifyingFile()
{
    notifyingFile = m_outer;
}

} // namespace kvoOSG
