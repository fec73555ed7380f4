#pragma once

#include "kvoOSG/ExampleApplication.h"
#include "kvoOSG/ExampleApplicationListener.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kvovelmora {

// Watches one model file while the viewer runs and reloads the application's scene when the
// file's last write time changes: any change, a time that went back included. It polls before a
// frame at most once every 0.301 s of the steady clock; the first poll only takes the time as it
// is, so a change before it is missed.
class FileChangedListener : public kvoOSG::ExampleApplicationListener {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::nanoseconds pollInterval{301'000'000};

    // std::runtime_error "File does not exist: <file_to_track>" when nothing is at the path; a
    // failure of the test other than "not found" passes as its std::filesystem_error. The clock
    // is the steady clock unless a test gives another.
    explicit FileChangedListener(std::string file_to_track, Clock clock = Clock());

    // The poll. A write time that cannot be read (the file is gone for a moment, as editors that
    // save by renaming leave it) is logged as a warning and read again at the next poll. Without
    // an application a change is logged as a warning instead of reloading.
    void preFrame(kvoOSG::ExampleApplication* app) override;
    void postFrame(kvoOSG::ExampleApplication* app) override;

    const std::filesystem::path& getPath() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::optional<std::filesystem::file_time_type> m_lastWriteTime;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_lastPoll;
};

} // namespace kvovelmora
