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

void LineProcessor::process(std::span<std::uint8_t> line) const
{
    if (m_conversion)
        m_conversion(line.data(), static_cast<int>(line.size() / 3));
    if (!m_table)
        return;
    static const auto mapRow = imaging::tone_row::canMapByPermutes() ? imaging::tone_row::mapByPermutes
                                                                      : imaging::tone_row::mapPortably;
    mapRow(line.data(), line.data(), static_cast<int>(line.size()), m_table->data());
}

LinePipeline::LinePipeline(const LineProcessor& processor)
    : m_processor(processor)
{
    if (m_processor.changesLines())
        m_worker = std::jthread([this](std::stop_token stop) { work(stop); });
}

LinePipeline::~LinePipeline()
{
    abandonPage();
}

void LinePipeline::startPage(std::uint8_t* page)
{
    std::unique_lock lock(m_mutex);
    waitUntilNoneInWork(lock);
    m_page = page;
    m_lineBytes = 0;
    m_arrived = m_claimed = m_done = 0;
}

void LinePipeline::linesArrived(int linesRead, std::size_t lineBytes)
{
    if (!m_worker.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_lineBytes = lineBytes;
        m_arrived = linesRead;
    }
    m_linesWaiting.notify_one();
}

void LinePipeline::finishPage()
{
    if (!m_worker.joinable())
        return;
    std::unique_lock lock(m_mutex);
    if (m_processor.allowsSeveralThreads()) {
        for (Claim next = claim(); next.count > 0; next = claim()) {
            lock.unlock();
            process(next);
            lock.lock();
            m_done += next.count;
        }
    }
    m_linesDone.wait(lock, [this] { return m_done == m_arrived; });
}

void LinePipeline::abandonPage()
{
    std::unique_lock lock(m_mutex);
    // Lines not yet claimed are never claimed now.
    m_arrived = m_claimed;
    waitUntilNoneInWork(lock);
}

void LinePipeline::waitUntilNoneInWork(std::unique_lock<std::mutex>& lock)
{
    m_linesDone.wait(lock, [this] { return m_done == m_claimed; });
}

LinePipeline::Claim LinePipeline::claim()
{
    const Claim next{m_page, m_lineBytes, m_claimed, std::min(kLinesAClaim, m_arrived - m_claimed)};
    m_claimed += std::max(next.count, 0);
    return next;
}

void LinePipeline::process(const Claim& claim) const
{
    for (int line = claim.first; line < claim.first + claim.count; ++line)
        m_processor.process({claim.page + static_cast<std::size_t>(line) * claim.lineBytes, claim.lineBytes});
}

void LinePipeline::work(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (m_linesWaiting.wait(lock, stop, [this] { return m_claimed < m_arrived; })) {
        const Claim next = claim();
        lock.unlock();
        process(next);
        lock.lock();
        m_done += next.count;
        m_linesDone.notify_all();
    }
}

} // namespace tintovar::cli
