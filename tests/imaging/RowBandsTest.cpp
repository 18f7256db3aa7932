/*
 * Tests forEachRowBand, which splits a count of rows into contiguous bands and passes each [first,
 * end) pair to a callback, possibly on several threads at once, and rowsCovering, which turns a
 * byte count into whole rows. The parameter table checks that each row is visited once and that a
 * split never yields a band below the minimum. Separate cases cover zero rows, work too small to
 * split, real concurrency and rounding.
 */
#include "imaging/RowBands.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace tintovar::imaging {
namespace {

struct BandCase {
    int rowCount;
    int minimumRowsPerBand;
};

// gtest uses this to print the parameter in failure messages.
void PrintTo(const BandCase& bandCase, std::ostream* out)
{
    *out << bandCase.rowCount << " rows, bands of at least " << bandCase.minimumRowsPerBand;
}

class RowBandCoverage : public ::testing::TestWithParam<BandCase> {};

TEST_P(RowBandCoverage, EveryRowIsWorkedOnOnceInBandsNoSmallerThanAsked)
{
    const auto [rowCount, minimumRowsPerBand] = GetParam();
    // The counters are atomic because bands may run concurrently.
    std::vector<std::atomic<int>> visits(static_cast<std::size_t>(rowCount));
    std::mutex bandsLock;
    std::vector<std::pair<int, int>> bands;

    forEachRowBand(rowCount, minimumRowsPerBand, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row)
            visits[static_cast<std::size_t>(row)].fetch_add(1);
        const std::lock_guard lock(bandsLock);
        bands.emplace_back(firstRow, endRow);
    });

    for (int row = 0; row < rowCount; ++row)
        EXPECT_EQ(visits[static_cast<std::size_t>(row)].load(), 1) << "row " << row;
    // Only a split is held to the minimum; a single band holds however many rows there are.
    if (bands.size() > 1) {
        for (const auto& [firstRow, endRow] : bands)
            EXPECT_GE(endRow - firstRow, minimumRowsPerBand) << "band " << firstRow << ".." << endRow;
    }
}

// The cases include a minimum of 0, a minimum of 1, and a prime row count that cannot divide
// evenly.
INSTANTIATE_TEST_SUITE_P(Table, RowBandCoverage,
                         ::testing::Values(BandCase{1, 1}, BandCase{7, 4}, BandCase{8, 4}, BandCase{1169, 27},
                                           BandCase{1169, 1}, BandCase{3, 0}, BandCase{10007, 13}));

TEST(RowBands, NoRowsMeansNoWork)
{
    bool called = false;
    forEachRowBand(0, 1, [&](int, int) { called = true; });
    EXPECT_FALSE(called);
}

TEST(RowBands, WorkTooSmallToSplitRunsWholeOnTheCallingThread)
{
    std::vector<std::pair<int, int>> bands;
    std::set<std::thread::id> threads;
    // Two bands of at least 51 would need 102 rows, and only 100 exist.
    forEachRowBand(100, 51, [&](int firstRow, int endRow) {
        bands.emplace_back(firstRow, endRow);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 100}}));
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

// Each band waits until a second thread is inside the work too, so the call
// ends only if two threads really worked at the same time; a wait that runs
// out shows that one thread did it all.
TEST(RowBands, LargeWorkRunsOnTwoThreadsAtOnce)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one core: there is no second thread to share with";
    std::mutex lock;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
    bool waitRanOut = false;

    forEachRowBand(1000, 10, [&](int, int) {
        std::unique_lock guard(lock);
        threads.insert(std::this_thread::get_id());
        // Wakes any band already waiting for a second thread.
        arrived.notify_all();
        // The predicate turns true as soon as a second thread id is recorded; 10 seconds is the
        // limit before giving up.
        if (!arrived.wait_for(guard, std::chrono::seconds(10), [&] { return threads.size() >= 2; }))
            waitRanOut = true;
    });

    EXPECT_FALSE(waitRanOut);
    EXPECT_EQ(threads.size(), 2u);
    EXPECT_TRUE(threads.contains(std::this_thread::get_id())) << "the calling thread takes bands too";
}

TEST(RowBands, RowsCoveringRoundsUp)
{
    struct Case {
        long long bytes;
        int rowBytes;
        int rows;
    };
    // 65536 / 2472 is about 26.5, which rounds up to 27; zero bytes or a zero row width still give
    // 1 row.
    for (const Case& rowsCase : {Case{65536, 2472, 27}, Case{2472, 2472, 1}, Case{2473, 2472, 2},
                                 Case{0, 2472, 1}, Case{100, 0, 1}}) {
        EXPECT_EQ(rowsCovering(rowsCase.bytes, rowsCase.rowBytes), rowsCase.rows)
            << rowsCase.bytes << " bytes in rows of " << rowsCase.rowBytes;
    }
}

} // namespace
} // namespace tintovar::imaging
