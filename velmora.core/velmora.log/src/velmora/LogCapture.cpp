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
        return lines_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        lines_.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

private:
    std::vector<CapturedLine> lines_;
};

LogCapture::LogCapture(spdlog::level::level_enum level)
    : sink_(std::make_shared<Sink>())
    , previousLevel_(logger().level())
{
    sink_->set_level(level);
    logger().sinks().push_back(sink_);
    logger().set_level(std::min(level, previousLevel_));
}

LogCapture::~LogCapture()
{
    auto& sinks = logger().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    logger().set_level(previousLevel_);
}

std::vector<CapturedLine> LogCapture::lines() const
{
    return sink_->lines();
}

std::vector<std::string> LogCapture::texts() const
{
    std::vector<std::string> result;
    for (auto& line : sink_->lines())
        result.push_back(std::move(line.text));
    return result;
}

std::vector<std::string> LogCapture::texts(spdlog::level::level_enum level) const
{
    std::vector<std::string> result;
    for (auto& line : sink_->lines())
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
    sink_->clear();
}

} // namespace velmora::log
