#pragma once

// The system's one logger: spdlog's default logger, set up at its first use with a
// coloured console sink, level info and a pattern that shows the call site.
// Messages are "{}" format strings:  VELMORA_LOG_WARN("Conflicting plugins for file extension: {}", ext);

#include <spdlog/spdlog.h>

#include <string_view>

namespace velmora::log {

// The default logger, configured on the first call.
spdlog::logger& logger();

// Sets the level of every logger, and of loggers made later, by name ("trace", "debug", "info",
// "warn", "error", "critical", "off"); any other name throws
// std::runtime_error("<name> is not a valid loglevel") and changes nothing.
void setLevel(std::string_view name);

} // namespace velmora::log

#define VELMORA_LOG_TRACE(...)                                                                     \
    SPDLOG_LOGGER_CALL(&::velmora::log::logger(), spdlog::level::trace, __VA_ARGS__)
#define VELMORA_LOG_DEBUG(...)                                                                     \
    SPDLOG_LOGGER_CALL(&::velmora::log::logger(), spdlog::level::debug, __VA_ARGS__)
#define VELMORA_LOG_INFO(...)                                                                      \
    SPDLOG_LOGGER_CALL(&::velmora::log::logger(), spdlog::level::info, __VA_ARGS__)
#define VELMORA_LOG_WARN(...)                                                                      \
    SPDLOG_LOGGER_CALL(&::velmora::log::logger(), spdlog::level::warn, __VA_ARGS__)
#define VELMORA_LOG_ERROR(...)                                                                     \
    SPDLOG_LOGGER_CALL(&::velmora::log::logger(), spdlog::level::err, __VA_ARGS__)
#define VELMORA_LOG_CRITICAL(...)                                                                  \
    SPDLOG_LOGGER_CALL(&::velmora::log::logger(), spdlog::level::critical, __VA_ARGS__)
