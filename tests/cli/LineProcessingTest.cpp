#include "cli/LineProcessing.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace tintovar::cli {
namespace {

// Every level halved: a table whose effect differs from the conversion's.
imaging::ToneTable halvingTable()
{
    imaging::ToneTable table{};
    for (int level = 0; level < 256; ++level)
        table[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level / 2);
    return table;
}

// Every level turned over: 255 - level.
imaging::ToneTable invertingTable()
{
    imaging::ToneTable table{};
    for (int level = 0; level < 256; ++level)
        table[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(255 - level);
    return table;
}

// Stands in for the colour library: inverts red only, and counts the pixels
// it was told of.
struct InvertRed {
    int* pixelsSeen;
    void operator()(std::uint8_t* row, int pixels) const
    {
        *pixelsSeen += pixels;
        for (int pixel = 0; pixel < pixels; ++pixel)
            row[pixel * 3] = static_cast<std::uint8_t>(255 - row[pixel * 3]);
    }
};

TEST(LineProcessor, ConvertsFirstThenMapsEveryByteThroughTheTable)
{
    int pixelsSeen = 0;
    const LineProcessor processor(InvertRed{&pixelsSeen}, halvingTable());
    std::vector<std::uint8_t> line{200, 100, 50, 0, 255, 10};

    processor.process(line);

    // Red: (255 - 200) / 2, not 255 - 200 / 2; green and blue only halved.
    EXPECT_EQ(line, (std::vector<std::uint8_t>{27, 50, 25, 127, 127, 5}));
    EXPECT_EQ(pixelsSeen, 2);
}

TEST(LineProcessor, DoesOnlyWhatItIsGiven)
{
    int pixelsSeen = 0;
    const std::vector<std::uint8_t> scanned{200, 100, 50};

    std::vector<std::uint8_t> line = scanned;
    LineProcessor().process(line);
    EXPECT_EQ(line, scanned);

    line = scanned;
    LineProcessor(InvertRed{&pixelsSeen}, std::nullopt).process(line);
    EXPECT_EQ(line, (std::vector<std::uint8_t>{55, 100, 50}));

    line = scanned;
    LineProcessor({}, halvingTable()).process(line);
    EXPECT_EQ(line, (std::vector<std::uint8_t>{100, 50, 25}));
}


// A page of `lines` lines of `pixels` pixels, each byte its line's number,
// so a processed line tells which it was.
struct NumberedPage {
    NumberedPage(int lines, int pixels)
        : lineBytes(static_cast<std::size_t>(pixels) * 3)
        , bytes(lineBytes * static_cast<std::size_t>(lines))
    {
        for (int line = 0; line < lines; ++line)
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(lineBytes) * line, lineBytes,
                        static_cast<std::uint8_t>(line));
    }
    std::uint8_t firstByteOf(int line) const { return bytes[lineBytes * static_cast<std::size_t>(line)]; }

    std::size_t lineBytes;
    std::vector<std::uint8_t> bytes;
};

// What the pipeline's threads tell a test, kept under a lock.
template <typename Item>
class Recorded {
public:
    void add(Item item)
    {
        const std::lock_guard lock(m_mutex);
        m_items.push_back(item);
    }
    std::vector<Item> items() const
    {
        const std::lock_guard lock(m_mutex);
        return m_items;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Item> m_items;
};

void addHundred(std::uint8_t* row, int pixels)
{
    for (int byte = 0; byte < pixels * 3; ++byte)
        row[byte] = static_cast<std::uint8_t>(row[byte] + 100);
}

// Every call ran on one thread, and not on the test's.
void expectOneOtherThread(const std::vector<std::thread::id>& threads)
{
    for (const std::thread::id thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, threads.front());
    }
}

// Stands in for a colour library: records the line each call was given (by
// its first byte) and the thread it ran on, and adds 100 to every byte.
struct RecordingConversion {
    void operator()(std::uint8_t* row, int pixels)
    {
        linesSeen.add(row[0]);
        threads.add(std::this_thread::get_id());
        addHundred(row, pixels);
    }

    Recorded<int> linesSeen;
    Recorded<std::thread::id> threads;
};

imaging::RowConversion recordedBy(RecordingConversion& recording)
{
    return [&recording](std::uint8_t* row, int pixels) { recording(row, pixels); };
}

template <typename Condition>
bool waitFor(Condition condition)
{
    return QTest::qWaitFor(condition, 10000);
}

TEST(LinePipeline, ProcessesLinesAsTheyArriveOnAThreadOfItsOwn)
{
    RecordingConversion recording;
    const LineProcessor processor(recordedBy(recording), std::nullopt, imaging::ConversionThreads::One);
    NumberedPage page(40, 5);
    LinePipeline pipeline(processor);

    pipeline.startPage(page.bytes.data());
    pipeline.linesArrived(10, page.lineBytes);
    // The first ten are done while the "driver" has not read the rest.
    ASSERT_TRUE(waitFor([&] { return recording.linesSeen.items().size() == 10; }));
    pipeline.linesArrived(40, page.lineBytes);
    pipeline.finishPage();

    std::vector<int> topDown(40);
    std::iota(topDown.begin(), topDown.end(), 0);
    EXPECT_EQ(recording.linesSeen.items(), topDown);
    expectOneOtherThread(recording.threads.items());
    for (int line = 0; line < 40; ++line)
        EXPECT_EQ(page.firstByteOf(line), line + 100);
}

TEST(LinePipeline, EveryLineIsProcessedOnceWhenTheConversionAllowsTwoThreads)
{
    // The table as well: a line's bytes end up table[line + 100].
    RecordingConversion recording;
    const LineProcessor processor(recordedBy(recording), invertingTable(), imaging::ConversionThreads::Several);
    LinePipeline pipeline(processor);

    for (int pageNumber = 0; pageNumber < 3; ++pageNumber) {
        NumberedPage page(150, 7);
        pipeline.startPage(page.bytes.data());
        pipeline.linesArrived(150, page.lineBytes);
        pipeline.finishPage();
        for (int line = 0; line < 150; ++line) {
            ASSERT_EQ(page.bytes[page.lineBytes * static_cast<std::size_t>(line + 1) - 1], 255 - (line + 100))
                << "page " << pageNumber << ", line " << line;
        }
    }
    const std::vector<int> seen = recording.linesSeen.items();
    ASSERT_EQ(seen.size(), 450u);
    for (int line = 0; line < 150; ++line)
        EXPECT_EQ(std::count(seen.begin(), seen.end(), line), 3) << "line " << line;
}

TEST(LinePipeline, AnAbandonedPageIsLeftAloneAndTheNextPageIsProcessed)
{
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    // Holds the first line until released, so lines are still waiting when
    // the page is abandoned.
    const LineProcessor processor(
        [&](std::uint8_t* row, int pixels) {
            if (calls++ == 0)
                waitFor([&] { return release.load(); });
            addHundred(row, pixels);
        },
        std::nullopt, imaging::ConversionThreads::One);
    LinePipeline pipeline(processor);

    NumberedPage stopped(30, 4);
    pipeline.startPage(stopped.bytes.data());
    pipeline.linesArrived(30, stopped.lineBytes);
    ASSERT_TRUE(waitFor([&] { return calls.load() == 1; }));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    pipeline.abandonPage();
    releaser.join();

    // The line in work was finished; no other line was touched, then or later.
    const int processed = calls.load();
    EXPECT_GE(processed, 1);
    EXPECT_LE(processed, 8);
    for (int line = 0; line < 30; ++line)
        EXPECT_EQ(stopped.firstByteOf(line), line < processed ? line + 100 : line) << "line " << line;

    NumberedPage next(5, 4);
    pipeline.startPage(next.bytes.data());
    pipeline.linesArrived(5, next.lineBytes);
    pipeline.finishPage();
    for (int line = 0; line < 5; ++line)
        EXPECT_EQ(next.firstByteOf(line), line + 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int line = processed; line < 30; ++line)
        EXPECT_EQ(stopped.firstByteOf(line), line) << "line " << line;
}

TEST(LinePipeline, NothingToDoLeavesThePageAsRead)
{
    const LineProcessor processor;
    NumberedPage page(4, 2);
    const std::vector<std::uint8_t> scanned = page.bytes;
    LinePipeline pipeline(processor);
    pipeline.startPage(page.bytes.data());
    pipeline.linesArrived(4, page.lineBytes);
    pipeline.finishPage();
    EXPECT_EQ(page.bytes, scanned);
}

// Takes the lines a pipeline hands on and checks, as each run comes, that
// its lines are final: each line's first byte is its number plus `added`.
class CheckingSink {
public:
    CheckingSink(const NumberedPage& page, int added)
        : m_page(page)
        , m_added(added)
    {
    }

    // The pipeline calls it one run at a time.
    LineSink sink()
    {
        return [this](int count) {
            threads.add(std::this_thread::get_id());
            const int first = handedOn.load();
            for (int line = first; line < first + count; ++line) {
                if (m_page.firstByteOf(line) != static_cast<std::uint8_t>(line + m_added))
                    unfinishedLines.add(line);
            }
            handedOn += count;
            return true;
        };
    }

    std::atomic<int> handedOn{0};
    Recorded<int> unfinishedLines;
    Recorded<std::thread::id> threads;

private:
    const NumberedPage& m_page;
    int m_added;
};

// Adds 100 to every byte; the top line is held back a while, so that with
// two threads the lines below its claim are done first.
void addHundredTopLinesLast(std::uint8_t* row, int pixels)
{
    if (row[0] == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    addHundred(row, pixels);
}

struct HandOnCase {
    const char* name;
    LineProcessor processor;
    int added;
};

TEST(LinePipeline, HandsOnEveryLineInOrderOnlyOnceItIsFinal)
{
    const HandOnCase cases[] = {
        {"nothing to do", LineProcessor(), 0},
        {"one thread", LineProcessor(addHundredTopLinesLast, std::nullopt, imaging::ConversionThreads::One), 100},
        {"two threads", LineProcessor(addHundredTopLinesLast, std::nullopt, imaging::ConversionThreads::Several), 100},
    };
    for (const HandOnCase& handOnCase : cases) {
        SCOPED_TRACE(handOnCase.name);
        NumberedPage page(64, 3);
        CheckingSink checking(page, handOnCase.added);
        LinePipeline pipeline(handOnCase.processor);

        pipeline.startPage(page.bytes.data());
        pipeline.handLinesTo(checking.sink());
        pipeline.linesArrived(20, page.lineBytes);
        pipeline.linesArrived(64, page.lineBytes);
        EXPECT_TRUE(pipeline.finishPage());

        EXPECT_EQ(checking.handedOn.load(), 64);
        EXPECT_EQ(checking.unfinishedLines.items(), std::vector<int>{});
        expectOneOtherThread(checking.threads.items());
    }
}

TEST(LinePipeline, TheLastFewLinesOfAPageAreFinishedWithIt)
{
    // Fewer lines than a claim come after the threads have gone idle: no
    // thread is woken for them until the page is finished.
    const HandOnCase cases[] = {
        {"nothing to do", LineProcessor(), 0},
        {"one thread", LineProcessor(addHundredTopLinesLast, std::nullopt, imaging::ConversionThreads::One), 100},
    };
    for (const HandOnCase& handOnCase : cases) {
        SCOPED_TRACE(handOnCase.name);
        NumberedPage page(21, 3);
        CheckingSink checking(page, handOnCase.added);
        LinePipeline pipeline(handOnCase.processor);

        pipeline.startPage(page.bytes.data());
        pipeline.handLinesTo(checking.sink());
        pipeline.linesArrived(16, page.lineBytes);
        ASSERT_TRUE(waitFor([&] { return checking.handedOn.load() == 16; }));
        pipeline.linesArrived(21, page.lineBytes);
        EXPECT_TRUE(pipeline.finishPage());

        EXPECT_EQ(checking.handedOn.load(), 21);
        EXPECT_EQ(checking.unfinishedLines.items(), std::vector<int>{});
    }
}

TEST(LinePipeline, ASinkThatRefusesGetsNoMoreOfThePageAndTheNextPageStartsAfresh)
{
    const LineProcessor processor;
    LinePipeline pipeline(processor);
    NumberedPage page(30, 2);
    std::atomic<int> calls{0};

    pipeline.startPage(page.bytes.data());
    pipeline.handLinesTo([&calls](int) { return ++calls > 1; });
    pipeline.linesArrived(10, page.lineBytes);
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    pipeline.linesArrived(30, page.lineBytes);
    EXPECT_FALSE(pipeline.finishPage());
    EXPECT_EQ(calls.load(), 1);

    int linesTaken = 0;
    pipeline.startPage(page.bytes.data());
    pipeline.handLinesTo([&linesTaken](int count) {
        linesTaken += count;
        return true;
    });
    pipeline.linesArrived(30, page.lineBytes);
    EXPECT_TRUE(pipeline.finishPage());
    EXPECT_EQ(linesTaken, 30);
    EXPECT_EQ(calls.load(), 1);
}

TEST(LinePipeline, AnAbandonedPageHandsOnNothingMore)
{
    const LineProcessor processor;
    LinePipeline pipeline(processor);
    NumberedPage page(30, 2);
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    std::atomic<int> linesTaken{0};

    pipeline.startPage(page.bytes.data());
    // Busy with the first run until released, while more lines come in.
    pipeline.handLinesTo([&](int count) {
        if (calls++ == 0)
            waitFor([&] { return release.load(); });
        linesTaken += count;
        return true;
    });
    pipeline.linesArrived(10, page.lineBytes);
    ASSERT_TRUE(waitFor([&] { return calls.load() == 1; }));
    pipeline.linesArrived(30, page.lineBytes);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    pipeline.abandonPage();
    // The run in hand was finished before abandonPage returned.
    EXPECT_TRUE(release.load());
    releaser.join();

    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(linesTaken.load(), 10);
}

} // namespace
} // namespace tintovar::cli
