#pragma once

// Test support: while a LogCapture lives, every line written through the default
// logger is also recorded here (level, message text without the pattern, and the name of the
// function that wrote it, as the writing library's spdlog names functions).

#include <spdlog/common.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::log {

struct CapturedLine {
    spdlog::level::level_enum level;
    std::string text;
    std::string function;
};

class LogCapture {
public:
    // Records from `level` upwards; the logger's own level is lowered to it while capturing.
    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::trace);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLine> lines() const;
    std::vector<std::string> texts() const;
    // Texts of the lines recorded at exactly `level`.
    std::vector<std::string> texts(spdlog::level::level_enum level) const;
    bool contains(const std::string& text) const;
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> m_sink;
    spdlog::level::level_enum m_previousLevel;
};

} // namespace velmora::log
