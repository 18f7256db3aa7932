#include "cli/StopSignals.h"

#include <pthread.h>

#include <csignal>

namespace tintovar::cli {

namespace {

// SIGUSR1 only wakes the waiting thread when its owner goes; it is blocked
// with the others so that it never ends the process.
sigset_t watchedSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    return signals;
}

} // namespace

void StopSignals::blockInThisAndLaterThreads()
{
    const sigset_t signals = watchedSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

StopSignals::StopSignals(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal))
    , m_thread([this] { wait(); })
{
}

StopSignals::~StopSignals()
{
    m_closing.store(true);
    pthread_kill(m_thread.native_handle(), SIGUSR1);
    m_thread.join();
}

void StopSignals::wait()
{
    const sigset_t signals = watchedSignals();
    for (;;) {
        int signalNumber = 0;
        if (sigwait(&signals, &signalNumber) != 0)
            continue;
        if (signalNumber == SIGUSR1) {
            if (m_closing.load())
                return;
            continue;
        }
        int none = 0;
        m_received.compare_exchange_strong(none, signalNumber);
        m_onSignal(signalNumber);
    }
}

} // namespace tintovar::cli
