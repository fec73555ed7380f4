/*
 * Sends the protobuf library's own messages to the program's spdlog logger: the first
 * routeProtobufLog() call installs a handler that translates the level and keeps protobuf's source
 * position.
 */
#include "quorl/ProtobufLog.h"

#include "velmora/Log.h"

#include <google/protobuf/stubs/logging.h>

#include <string>

namespace quorl {
namespace {

spdlog::level::level_enum levelOf(google::protobuf::LogLevel level)
{
    switch (level) {
    case google::protobuf::LOGLEVEL_INFO:
        return spdlog::level::info;
    case google::protobuf::LOGLEVEL_WARNING:
        return spdlog::level::warn;
    case google::protobuf::LOGLEVEL_ERROR:
        return spdlog::level::err;
    case google::protobuf::LOGLEVEL_FATAL:
        return spdlog::level::critical;
    }
    return spdlog::level::err;
}

void logThroughDefaultLogger(google::protobuf::LogLevel level, const char* filename, int line,
                             const std::string& message)
{
    // The text is passed as an argument, so braces in it are not read as a format string.
    velmora::log::logger().log(spdlog::source_loc{filename, line, ""}, levelOf(level), "{}",
                               message);
}

} // namespace

void routeProtobufLog()
{
    // The initialiser of a local static runs once, even with concurrent callers, so later calls do
    // nothing.
    static const bool routed = [] {
        google::protobuf::SetLogHandler(&logThroughDefaultLogger);
        return true;
    }();
    static_cast<void>(routed);
}

} // namespace quorl
