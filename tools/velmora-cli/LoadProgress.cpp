/*
 * Reports load phases from two threads: the loading thread names them through enter, and a waiter
 * thread turns the output on once the delay has passed. m_mutex guards the phase and both flags.
 */
#include "LoadProgress.h"

namespace velmora::cli {

// m_waiter is declared last in the class, so the mutex, condition and flags it uses exist before
// the thread starts.
LoadProgress::LoadProgress(std::FILE* out, std::chrono::milliseconds delay)
    : m_out(out)
    , m_waiter([this, delay] {
        std::unique_lock lock(m_mutex);
        // False means that the delay ran out without a stop. The lock must be released first,
        // since showFromNow takes the same non-recursive mutex.
        if (!m_stopped.wait_for(lock, delay, [this] { return m_stop; })) {
            lock.unlock();
            showFromNow();
        }
    })
{}

LoadProgress::~LoadProgress()
{
    {
        // Setting the flag under the lock keeps the waiter from missing it between its test and
        // its sleep.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_one();
    m_waiter.join();
}

void LoadProgress::enter(std::string phase)
{
    const std::lock_guard lock(m_mutex);
    m_phase = std::move(phase);
    if (m_shown) {
        showPhase();
    }
}

void LoadProgress::showFromNow()
{
    const std::lock_guard lock(m_mutex);
    if (m_shown) {
        return;
    }
    m_shown = true;
    if (!m_phase.empty()) {
        showPhase();
    }
}

// One whole line in one call, so that it stays apart from the log lines of the load.
void LoadProgress::showPhase()
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
    std::fprintf(m_out, "velmora: %s (%.1f s)\n", m_phase.c_str(), elapsed.count());
    std::fflush(m_out);
}

} // namespace velmora::cli
