#include "ToolLog.h"

#include "velmora/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace velmora::cli {

namespace {

// Notes a record of level error or above; shows nothing.
class ErrorNote final : public spdlog::sinks::base_sink<std::mutex> {
public:
    bool noted() const { return m_noted; }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        if (message.level >= spdlog::level::err) {
            m_noted = true;
        }
    }
    void flush_() override {}

private:
    std::atomic<bool> m_noted{false};
};

const std::shared_ptr<ErrorNote>& errorNote()
{
    static const auto note = std::make_shared<ErrorNote>();
    return note;
}

} // namespace

void useToolLog(const std::string& level)
{
    const auto toolLogger = spdlog::stderr_color_mt("velmora");
    spdlog::set_default_logger(toolLogger);
    log::setLevel(level);
    // The level asked for is what standard error shows; errors pass the logger whatever it is,
    // so that they are noted.
    toolLogger->sinks().front()->set_level(toolLogger->level());
    toolLogger->sinks().push_back(errorNote());
    toolLogger->set_level(std::min(toolLogger->level(), spdlog::level::err));
    const bool developer = level == "debug" || level == "trace";
    log::logger().set_pattern(developer ? "velmora: %^%l%$: %v (%s:%#)" : "velmora: %^%l%$: %v");
}

bool errorLogged()
{
    return errorNote()->noted();
}

} // namespace velmora::cli
