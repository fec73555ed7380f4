#pragma once

// While a QuietLog lives, the logger writes errors only: warnings that the benchmarked work gives
// on every iteration are neither measured nor printed once per iteration.

#include "velmora/Log.h"

namespace velmora::benchmarks {

class QuietLog {
public:
    QuietLog()
        : m_level(velmora::log::logger().level())
    {
        velmora::log::logger().set_level(spdlog::level::err);
    }
    ~QuietLog() { velmora::log::logger().set_level(m_level); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    spdlog::level::level_enum m_level;
};

} // namespace velmora::benchmarks
