/*
 * Processes a page's scanned lines in place while the driver is still reading it, using three
 * threads: the reading thread reports arrivals through linesArrived, a worker thread claims runs
 * of lines and processes them, and a hand-on thread passes the run finished from the top to the
 * sink. The counts of lines arrived, claimed, ready and handed on are shared under one mutex, with
 * one condition variable each for lines waiting, lines ready and lines done. A page begins with
 * startPage and ends with finishPage or abandonPage before the next startPage. When the processor
 * changes nothing, no worker is started and lines count as ready as they arrive.
 */
#include "cli/LineProcessing.h"

#include "imaging/ToneRow.h"

#include <algorithm>
#include <utility>

namespace tintovar::cli {

namespace {

// Lines taken at a time: few enough that the two threads end together, many
// enough that the lock is rarely met.
constexpr int kLinesAClaim = 8;

} // namespace

LineProcessor::LineProcessor(imaging::RowConversion conversion, std::optional<imaging::ToneTable> table,
                             imaging::ConversionThreads threads)
    : m_conversion(std::move(conversion))
    , m_table(std::move(table))
    , m_threads(threads)
{
}

// The conversion is told the pixel count, three bytes a pixel (a 300-byte line is 100 pixels); the
// table then maps every byte, since one table serves red, green and blue alike.
void LineProcessor::process(std::span<std::uint8_t> line) const
{
    if (m_conversion)
        m_conversion(line.data(), static_cast<int>(line.size() / 3));
    if (!m_table)
        return;
    // Being static, the row mapper is chosen once, on the first call of any processor, and kept
    // for the process.
    static const auto mapRow = imaging::tone_row::canMapByPermutes() ? imaging::tone_row::mapByPermutes
                                                                      : imaging::tone_row::mapPortably;
    mapRow(line.data(), line.data(), static_cast<int>(line.size()), m_table->data());
}

LinePipeline::LinePipeline(const LineProcessor& processor)
    : m_processor(processor)
{
    // Without a worker, linesArrived marks lines ready itself, so no thread processes them.
    if (m_processor.changesLines())
        m_worker = std::jthread([this](std::stop_token stop) { work(stop); });
}

LinePipeline::~LinePipeline()
{
    // Waits for claims and the sink to settle before the jthread members ask their threads to stop
    // and join them.
    abandonPage();
}

void LinePipeline::startPage(std::uint8_t* page)
{
    std::unique_lock lock(m_mutex);
    // A thread still processing a claim or calling the sink would otherwise write into or read
    // from the wrong page.
    m_linesDone.wait(lock, [this] { return noneInWork(); });
    m_page = page;
    m_lineBytes = 0;
    m_arrived = m_claimed = m_ready = m_handedOn = 0;
    m_doneAhead.clear();
    m_sink = {};
    m_handingOn = m_sinkRefused = false;
}

void LinePipeline::handLinesTo(LineSink sink)
{
    {
        const std::lock_guard lock(m_mutex);
        m_sink = std::move(sink);
        m_handingOn = true;
        // The hand-on thread is started by the first sink only and serves every later page.
        if (!m_handOnThread.joinable())
            m_handOnThread = std::jthread([this](std::stop_token stop) { handOn(stop); });
    }
    m_linesReady.notify_one();
}

void LinePipeline::linesArrived(int linesRead, std::size_t lineBytes)
{
    bool claimWaiting = false;
    bool runReady = false;
    {
        const std::lock_guard lock(m_mutex);
        m_lineBytes = lineBytes;
        m_arrived = linesRead;
        // Nothing to do to a line: it is final as it comes.
        if (!m_worker.joinable())
            m_claimed = m_ready = linesRead;
        // Example: 20 lines arrived and 16 claimed leaves 4, under a claim's 8, so nothing is
        // woken yet.
        claimWaiting = m_arrived - m_claimed >= kLinesAClaim;
        runReady = m_ready - m_handedOn >= kLinesAClaim;
    }
    // A thread is woken only for a claim's worth of lines: a wake-up costs
    // more than a line's processing. The last lines of a page are left to
    // finishPage.
    if (m_worker.joinable() && claimWaiting)
        m_linesWaiting.notify_one();
    if (!m_worker.joinable() && runReady)
        m_linesReady.notify_one();
}

bool LinePipeline::finishPage()
{
    // Both threads are woken for the last lines, which may number fewer than a claim and so woke
    // nobody in linesArrived.
    m_linesWaiting.notify_one();
    m_linesReady.notify_one();
    std::unique_lock lock(m_mutex);
    // The reading thread helps only when the processor allows two threads; otherwise the worker
    // alone keeps the lines going through top first.
    if (m_worker.joinable() && m_processor.allowsSeveralThreads()) {
        for (Claim next = claim(); next.count > 0; next = claim()) {
            lock.unlock();
            process(next);
            lock.lock();
            claimDone(next);
        }
    }
    m_linesDone.wait(lock, [this] {
        // Handing on counts as done when there is no sink, when the sink refused, or when every
        // arrived line went to it.
        const bool handedOn = !m_handingOn || m_sinkRefused || m_handedOn == m_arrived;
        return m_ready == m_arrived && handedOn && !m_sinkBusy;
    });
    m_handingOn = false;
    m_sink = {};
    // False only when the sink refused; a page without a sink always succeeds.
    return !m_sinkRefused;
}

void LinePipeline::abandonPage()
{
    std::unique_lock lock(m_mutex);
    // Lines not yet claimed are never claimed now, and none is handed on.
    m_arrived = m_claimed;
    m_handingOn = false;
    m_linesDone.wait(lock, [this] { return noneInWork(); });
    m_sink = {};
}

LinePipeline::Claim LinePipeline::claim()
{
    const Claim next{m_page, m_lineBytes, m_claimed, std::min(kLinesAClaim, m_arrived - m_claimed)};
    // The max keeps m_claimed from going down when the count is negative.
    m_claimed += std::max(next.count, 0);
    return next;
}

void LinePipeline::process(const Claim& claim) const
{
    // The size_t cast keeps the line's offset from overflowing int on a large page.
    for (int line = claim.first; line < claim.first + claim.count; ++line)
        m_processor.process({claim.page + static_cast<std::size_t>(line) * claim.lineBytes, claim.lineBytes});
}

void LinePipeline::claimDone(const Claim& claim)
{
    if (claim.first != m_ready) {
        m_doneAhead.emplace_back(claim.first, claim.count);
        return;
    }
    m_ready += claim.count;
    // With two threads at work, claims below this one may have ended first.
    const auto startsAtReady = [this](const std::pair<int, int>& done) { return done.first == m_ready; };
    for (auto next = std::ranges::find_if(m_doneAhead, startsAtReady); next != m_doneAhead.end();
         next = std::ranges::find_if(m_doneAhead, startsAtReady)) {
        m_ready += next->second;
        m_doneAhead.erase(next);
    }
    m_linesReady.notify_one();
}

void LinePipeline::work(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    // The wait returns false once stop is requested, which ends the loop when the jthread is
    // destroyed.
    while (m_linesWaiting.wait(lock, stop, [this] { return m_claimed < m_arrived; })) {
        const Claim next = claim();
        lock.unlock();
        process(next);
        lock.lock();
        claimDone(next);
        // Every waiter is woken, since startPage, finishPage and abandonPage each wait on lines
        // done.
        m_linesDone.notify_all();
    }
}

void LinePipeline::handOn(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    const auto linesToHandOn = [this] { return m_handingOn && !m_sinkRefused && m_handedOn < m_ready; };
    while (m_linesReady.wait(lock, stop, linesToHandOn)) {
        // Every ready line not yet handed on goes in one call, however many claims they came from.
        const int count = m_ready - m_handedOn;
        m_sinkBusy = true;
        lock.unlock();
        // The sink stays while it is busy: abandonPage and finishPage wait.
        const bool taken = m_sink(count);
        lock.lock();
        m_sinkBusy = false;
        m_handedOn += count;
        // A refusal stays until startPage clears it, so no later line of the page goes to the
        // sink.
        m_sinkRefused = m_sinkRefused || !taken;
        m_linesDone.notify_all();
    }
}

} // namespace tintovar::cli
