#pragma once

// The progress of a long load, one line per phase: nothing while the load is young, then the
// phase it is in and every phase it enters after, each with the time since the start.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::cli {

class LoadProgress {
public:
    // Lines go to `out` once `delay` has passed since the construction.
    LoadProgress(std::FILE* out, std::chrono::milliseconds delay);
    // Stops at once, also before the delay has passed.
    ~LoadProgress();
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    // The load enters the phase named `phase`.
    void enter(std::string phase);
    // Shows the current phase and every later one from now on, whether or not the delay has
    // passed (called when it has).
    void showFromNow();

private:
    void showPhase();

    std::FILE* m_out;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::string m_phase;
    bool m_shown = false;
    bool m_stop = false;
    std::thread m_waiter;
};

} // namespace velmora::cli
