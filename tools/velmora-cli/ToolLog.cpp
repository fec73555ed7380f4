#include "ToolLog.h"

#include "velmora/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace velmora::cli {

void useToolLog(const std::string& level)
{
    spdlog::set_default_logger(spdlog::stderr_color_mt("velmora"));
    log::setLevel(level);
    const bool developer = level == "debug" || level == "trace";
    log::logger().set_pattern(developer ? "velmora: %^%l%$: %v (%s:%#)" : "velmora: %^%l%$: %v");
}

} // namespace velmora::cli
