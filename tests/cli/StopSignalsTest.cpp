#include "cli/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <condition_variable>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace tintovar::cli {
namespace {

// What the watching thread was told, for the test's thread to wait on.
class Received {
public:
    void add(int signalNumber)
    {
        const std::lock_guard lock(m_mutex);
        m_signals.push_back(signalNumber);
        m_changed.notify_all();
    }

    std::vector<int> waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_signals.size() >= count; });
        return m_signals;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_signals;
};

TEST(StopSignals, InterruptAndTerminateReachTheWatcherInsteadOfEndingTheProcess)
{
    StopSignals::blockInThisAndLaterThreads();
    Received received;
    {
        const StopSignals watcher([&received](int signalNumber) { received.add(signalNumber); });
        ::kill(::getpid(), SIGINT);
        ASSERT_EQ(received.waitFor(1), std::vector<int>{SIGINT});
        ::kill(::getpid(), SIGTERM);
        EXPECT_EQ(received.waitFor(2), (std::vector<int>{SIGINT, SIGTERM}));
        // The first signal is the one that ended the scan.
        EXPECT_EQ(watcher.received(), SIGINT);
    }
    // The process is still here to say so.
    SUCCEED();
}

TEST(StopSignals, GoesAwayAtOnceWhenNoSignalCame)
{
    StopSignals::blockInThisAndLaterThreads();
    Received received;
    for (int round = 0; round < 20; ++round) {
        const StopSignals watcher([&received](int signalNumber) { received.add(signalNumber); });
        EXPECT_EQ(watcher.received(), 0);
    }
    EXPECT_TRUE(received.waitFor(0).empty());
}

} // namespace
} // namespace tintovar::cli
