/*
 * Holds what one scan needs across calls and forwards each step to the free functions with its
 * stop token, so requestStop reaches the lamp wait and the read loop. The stored state is the
 * driver, callbacks, geometry, page buffer and whether StartScanJob was sent. The job flag pairs
 * StartScanJob on the first readPage with one EndScanJob, from endJob or the destructor.
 */
#include "scanner/ScanSession.h"

#include <condition_variable>
#include <mutex>

namespace tintovar::scanner {

namespace {

void sleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    // The predicate is always false, so the wait ends only on timeout or a stop request.
    wakeUp.wait_for(lock, stop, duration, [] { return false; });
}

} // namespace

ScanSession::ScanSession(const DriverLink& driver, const colour::ColourLink& colour)
    : m_driver(driver)
    , m_colour(colour)
    , m_wait(sleepUnlessStopped)
{
}

ScanSession::~ScanSession()
{
    endJob();
}

void ScanSession::setWait(ScanWait wait)
{
    m_wait = std::move(wait);
}

void ScanSession::setLineRead(LineRead lineRead)
{
    m_lineRead = std::move(lineRead);
}

void ScanSession::requestStop()
{
    m_stop.request_stop();
}

bool ScanSession::stopRequested() const
{
    return m_stop.stop_requested();
}

std::stop_token ScanSession::stopToken() const
{
    return m_stop.get_token();
}

LampCheck ScanSession::checkLamp()
{
    return scanner::checkLamp(m_driver);
}

LampWait ScanSession::waitForLamp()
{
    return scanner::waitForLamp(m_driver, m_wait, m_stop.get_token());
}

SourceChoice ScanSession::chooseSource()
{
    return scanner::chooseSource(m_driver.abilityEx(), m_driver);
}

bool ScanSession::allocatePage(const ImageGeometry& geometry)
{
    m_geometry = geometry;
    // A new allocation replaces and frees any earlier page. A zero-byte geometry gives a null
    // buffer and false.
    m_page = PageBuffer::allocate(pageBytes(geometry));
    return !m_page.isNull();
}

ScanResult ScanSession::readPage(ScanParameterRecord& record)
{
    if (!m_jobStarted) {
        // StartScanJob's result is not checked. The flag is set anyway, so EndScanJob still
        // follows.
        m_driver.call(&DriverEntryPoints::m_pfnStartScanJob);
        m_jobStarted = true;
    }
    return RunScan(m_driver, m_colour, record, m_geometry, m_page.bytes(), m_lineRead, m_stop.get_token());
}

void ScanSession::endJob()
{
    if (!m_jobStarted)
        return;
    // The flag is cleared first, so repeated calls send EndScanJob once.
    m_jobStarted = false;
    m_driver.call(&DriverEntryPoints::m_pfnEndScanJob);
}

PageBuffer ScanSession::takePage()
{
    // The session's buffer is left null afterwards.
    return std::move(m_page);
}

} // namespace tintovar::scanner
