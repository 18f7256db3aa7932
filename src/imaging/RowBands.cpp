#include "imaging/RowBands.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace tintovar::imaging {

namespace {

// More bands than threads, so a core that is busy elsewhere when the work
// starts delays only a small share of it: the other thread takes the rest.
constexpr int kBandsPerThread = 4;

// The bands of one call, taken one at a time by whichever thread is free.
// Pool threads hold it by shared pointer: one that starts after the caller
// has taken every band finds nothing left and never touches `work`, which
// lives only as long as the call.
class BandQueue {
public:
    BandQueue(int rowCount, int bandCount, const RowBandWork& work)
        : m_rowCount(rowCount)
        , m_bandCount(bandCount)
        , m_work(work)
    {
    }

    void runBands()
    {
        for (int band = m_nextBand.fetch_add(1); band < m_bandCount; band = m_nextBand.fetch_add(1)) {
            m_work(firstRow(band), firstRow(band + 1));
            if (m_finishedBands.fetch_add(1, std::memory_order_acq_rel) + 1 == m_bandCount)
                m_finishedBands.notify_all();
        }
    }

    // Returns once every band has been run, with their writes visible.
    void waitForAllBands()
    {
        for (int finished = m_finishedBands.load(std::memory_order_acquire); finished < m_bandCount;
             finished = m_finishedBands.load(std::memory_order_acquire))
            m_finishedBands.wait(finished, std::memory_order_acquire);
    }

private:
    int firstRow(int band) const
    {
        return static_cast<int>(static_cast<long long>(m_rowCount) * band / m_bandCount);
    }

    const int m_rowCount;
    const int m_bandCount;
    const RowBandWork& m_work;
    std::atomic<int> m_nextBand{0};
    std::atomic<int> m_finishedBands{0};
};

} // namespace

void forEachRowBand(int rowCount, int minimumRowsPerBand, const RowBandWork& work)
{
    if (rowCount <= 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    // The calling thread and the pool's idle threads, no more than there are
    // cores: a third thread on two cores would only take turns with the others.
    const int idlePoolThreads = std::max(0, pool->maxThreadCount() - pool->activeThreadCount());
    const int threadCount = std::min(QThread::idealThreadCount(), 1 + idlePoolThreads);
    const int bandCount = std::min(threadCount * kBandsPerThread, rowCount / std::max(1, minimumRowsPerBand));
    if (threadCount < 2 || bandCount < 2) {
        work(0, rowCount);
        return;
    }

    const auto queue = std::make_shared<BandQueue>(rowCount, bandCount, work);
    for (int helper = 1; helper < threadCount; ++helper) {
        if (!pool->tryStart([queue] { queue->runBands(); }))
            break;
    }
    queue->runBands();
    queue->waitForAllBands();
}

int rowsCovering(long long bytes, int rowBytes)
{
    if (rowBytes <= 0)
        return 1;
    return static_cast<int>(std::max(1LL, (bytes + rowBytes - 1) / rowBytes));
}

} // namespace tintovar::imaging
