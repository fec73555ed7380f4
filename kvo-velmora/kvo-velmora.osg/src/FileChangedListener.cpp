/*
 * Polls one file's write time from the viewer's frame loop and reloads the scene when that time
 * changes. The constructor refuses a path that does not exist, and preFrame does the rest at most
 * once per pollInterval, with the clock passed in or the steady clock by default.
 */
#include "kvovelmora/FileChangedListener.h"

#include "velmora/Log.h"

#include <stdexcept>
#include <system_error>

namespace kvovelmora {

FileChangedListener::FileChangedListener(std::string file_to_track, Clock clock)
    : kvoOSG::ExampleApplicationListener("FileChangedListener")
    , m_path(file_to_track)
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
    , m_lastPoll(m_clock())
{
    if (!std::filesystem::exists(m_path)) {
        throw std::runtime_error("File does not exist: " + file_to_track);
    }
}

void FileChangedListener::preFrame(kvoOSG::ExampleApplication* app)
{
    const auto now = m_clock();
    if (now - m_lastPoll < pollInterval) {
        return;
    }
    // Moved on before the file is read, so a failed read also waits a full interval instead of
    // logging on every frame.
    m_lastPoll = now;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(m_path, error);
    if (error) {
        VELMORA_LOG_WARN("Cannot read when {} was written ({}); trying again in 0.301 s",
                         m_path.string(), error.message());
        return;
    }
    // The first successful read only sets the baseline and reloads nothing.
    if (!m_lastWriteTime) {
        m_lastWriteTime = time;
        return;
    }
    if (time == *m_lastWriteTime) {
        return;
    }
    // Stored before the reload, so one change leads to one attempt, even if reloadScene throws.
    m_lastWriteTime = time;
    if (!app) {
        VELMORA_LOG_WARN("{} was changed on disk, but there is no application to reload",
                         m_path.string());
        return;
    }
    app->reloadScene();
    VELMORA_LOG_DEBUG("Reloading scene, {} was changed on disk", m_path.string());
}

void FileChangedListener::postFrame(kvoOSG::ExampleApplication* /*app*/) {}

} // namespace kvovelmora
