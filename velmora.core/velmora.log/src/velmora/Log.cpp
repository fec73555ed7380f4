/*
 * Configures spdlog's default logger once, on first use, and sets log levels by name through a
 * fixed table.
 */
#include "velmora/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <array>
#include <stdexcept>
#include <string>

namespace velmora::log {

spdlog::logger& logger()
{
    // The static initialiser runs once even when threads race here; the plain pointer does not own
    // the logger, which spdlog's registry holds.
    static spdlog::logger* const configured = [] {
        auto defaultLogger = spdlog::default_logger();
        // A default logger that already exists is kept, with its sinks, and only gets the pattern
        // and level below.
        if (!defaultLogger) {
            defaultLogger = spdlog::stdout_color_mt("velmora");
            spdlog::set_default_logger(defaultLogger);
        }
        defaultLogger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] [%s:%# %!] %v");
        defaultLogger->set_level(spdlog::level::info);
        return defaultLogger.get();
    }();
    return *configured;
}

void setLevel(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, spdlog::level::level_enum>, 7> levels{{
        {"trace", spdlog::level::trace},
        {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},
        {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},
        {"critical", spdlog::level::critical},
        {"off", spdlog::level::off},
    }};
    // Names match exactly, so "INFO" reaches the throw before any level has changed.
    for (const auto& [levelName, level] : levels) {
        if (levelName == name) {
            // The default logger first takes its own settings, so they cannot undo this later.
            logger();
            spdlog::set_level(level);
            return;
        }
    }
    throw std::runtime_error(std::string(name) + " is not a valid loglevel");
}

} // namespace velmora::log
