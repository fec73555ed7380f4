#pragma once

// Test support for hosts that catch signals: while a SignalStorm lives, a thread of its own sends
// SIGUSR1 to the thread that made it, over and over, and a handler installed without SA_RESTART
// (as Python's signal module and many SIGCHLD handlers install theirs) counts them. A system
// call of that thread that waits, or that finds a signal pending, fails with EINTR then.

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quorl::test {

class SignalStorm {
public:
    SignalStorm()
        : m_target(pthread_self())
    {
        handled() = 0;
        struct sigaction action {};
        action.sa_handler = [](int) { handled().fetch_add(1, std::memory_order_relaxed); };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        EXPECT_EQ(sigaction(SIGUSR1, &action, &m_previous), 0);
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                pthread_kill(m_target, SIGUSR1);
                std::this_thread::yield();
            }
        });
    }
    // Stops the storm, takes the signals still pending, then puts the previous handler back.
    ~SignalStorm()
    {
        m_stop = true;
        m_thread.join();
        sigset_t pending;
        do {
            std::this_thread::yield();
            sigpending(&pending);
        } while (sigismember(&pending, SIGUSR1));
        sigaction(SIGUSR1, &m_previous, nullptr);
    }
    SignalStorm(const SignalStorm&) = delete;
    SignalStorm& operator=(const SignalStorm&) = delete;

    // The signals handled since the storm began.
    static int count() { return handled().load(); }

private:
    static std::atomic<int>& handled()
    {
        static std::atomic<int> count{0};
        return count;
    }

    pthread_t m_target;
    struct sigaction m_previous {};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace quorl::test
