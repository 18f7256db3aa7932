#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tintovar::cli {

// Ctrl-C and SIGTERM as a request to stop. The two signals are blocked in
// every thread, so no handler runs in the middle of a driver call; one
// thread of this object's own waits for them with sigwait and tells the
// owner, who ends the scan the way the driver expects.
class StopSignals {
public:
    // Blocks SIGINT and SIGTERM in the calling thread and so in every thread
    // it starts afterwards. Call it before any other thread is started
    // (libraries such as SANE start their own), or a signal may land in a
    // thread that still takes it.
    static void blockInThisAndLaterThreads();

    // Starts the waiting thread. `onSignal` runs on it, once per signal.
    explicit StopSignals(std::function<void(int signalNumber)> onSignal);
    // Wakes the waiting thread and joins it.
    ~StopSignals();

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received, set before onSignal runs for it; 0 while
    // none has come.
    int received() const { return m_received.load(); }

private:
    void wait();

    std::function<void(int)> m_onSignal;
    std::atomic<int> m_received{0};
    std::atomic<bool> m_closing{false};
    std::thread m_thread;
};

} // namespace tintovar::cli
