/*
 * Records what the shared logger emits while a capture object lives, by adding an in-memory sink
 * to it. The constructor saves the logger's level and the destructor puts it back, so overlapping
 * captures must end in reverse order. Queries read copies of the sink's lines.
 */
#include "velmora/LogCapture.h"

#include "velmora/Log.h"

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <mutex>

namespace velmora::log {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<CapturedLine> lines()
    {
        std::lock_guard lock(mutex_);
        return m_lines;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        m_lines.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // The base sink already holds mutex_ here, so locking it again would deadlock. The payload
        // is only a view and must be copied.
        m_lines.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end()),
                           msg.source.funcname ? msg.source.funcname : ""});
    }
    void flush_() override {}

private:
    std::vector<CapturedLine> m_lines;
};

LogCapture::LogCapture(spdlog::level::level_enum level)
    : m_sink(std::make_shared<Sink>())
    , m_previousLevel(logger().level())
{
    m_sink->set_level(level);
    logger().sinks().push_back(m_sink);
    // Lower means more verbose: trace (0) over a logger at warn (3) gives trace, while a stricter
    // capture leaves the logger alone and filters in its sink.
    logger().set_level(std::min(level, m_previousLevel));
}

LogCapture::~LogCapture()
{
    auto& sinks = logger().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
    logger().set_level(m_previousLevel);
}

std::vector<CapturedLine> LogCapture::lines() const
{
    return m_sink->lines();
}

std::vector<std::string> LogCapture::texts() const
{
    std::vector<std::string> result;
    // Moving the texts out is harmless, since lines() returned a copy.
    for (auto& line : m_sink->lines())
        result.push_back(std::move(line.text));
    return result;
}

std::vector<std::string> LogCapture::texts(spdlog::level::level_enum level) const
{
    std::vector<std::string> result;
    for (auto& line : m_sink->lines())
        if (line.level == level)
            result.push_back(std::move(line.text));
    return result;
}

bool LogCapture::contains(const std::string& text) const
{
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
}

void LogCapture::clear()
{
    m_sink->clear();
}

} // namespace velmora::log
