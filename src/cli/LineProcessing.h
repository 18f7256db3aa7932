#pragma once

#include "imaging/ImageRoutines.h"
#include "imaging/ToneTable.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace tintovar::cli {

// What becomes of each scanned line as it arrives, in place: the colour
// library's ICC conversion when it is on, then the tone table, the order in
// which the main dialog's right-hand frame applies them. A line is red,
// green, blue pixels; the one table maps the three alike.
class LineProcessor {
public:
    LineProcessor() = default;
    // `threads` says how the conversion may be called, as for the dialog's
    // conversion of a whole page.
    LineProcessor(imaging::RowConversion conversion, std::optional<imaging::ToneTable> table,
                  imaging::ConversionThreads threads = imaging::ConversionThreads::One);

    void process(std::span<std::uint8_t> line) const;

    bool converts() const { return static_cast<bool>(m_conversion); }
    bool mapsThroughTable() const { return m_table.has_value(); }
    bool changesLines() const { return converts() || mapsThroughTable(); }
    // Whether two threads may process lines at the same time; otherwise lines
    // go through one at a time, top line first.
    bool allowsSeveralThreads() const { return m_threads == imaging::ConversionThreads::Several || !converts(); }

private:
    imaging::RowConversion m_conversion;
    std::optional<imaging::ToneTable> m_table;
    imaging::ConversionThreads m_threads = imaging::ConversionThreads::One;
};

// What a page's processed lines go on to, a run at a time, top line first:
// the number of lines that are now final after those handed on before.
// Returns false to take no more lines of the page.
using LineSink = std::function<bool(int count)>;

// Processes the lines of a page on a thread of its own while the driver reads
// the next ones, so the conversion and the table add little to the scan's
// time. Once the read is over, the reading thread takes a share of what is
// left when the processor allows two threads. Processed lines can be handed
// on, in order, on a third thread, so a page's encoding keeps up with its
// processing. The page's lines lie `lineBytes` apart from its start, as the
// scan session fills them.
class LinePipeline {
public:
    explicit LinePipeline(const LineProcessor& processor);
    // Stops the threads; a page still in work is abandoned first.
    ~LinePipeline();

    LinePipeline(const LinePipeline&) = delete;
    LinePipeline& operator=(const LinePipeline&) = delete;

    // A new page at `page`, none of its lines in yet.
    void startPage(std::uint8_t* page);
    // From now on the page's lines go to `sink` once processed, those
    // processed before first. The sink is called on a thread of the
    // pipeline's, one call at a time.
    void handLinesTo(LineSink sink);
    // The page's first `linesRead` lines are in, each `lineBytes` long.
    void linesArrived(int linesRead, std::size_t lineBytes);
    // Returns once every line that arrived has been processed and handed on;
    // false when the sink refused lines.
    bool finishPage();
    // Returns once no line of the page is touched any more; lines that were
    // not reached stay as they were read, and no more lines are handed on.
    void abandonPage();

private:
    // Lines taken by one thread, with where they lie, as read under the lock.
    struct Claim {
        std::uint8_t* page = nullptr;
        std::size_t lineBytes = 0;
        int first = 0;
        int count = 0;
    };

    void work(std::stop_token stop);
    void handOn(std::stop_token stop);
    // The next lines to process, at most a few; none when all that arrived
    // are taken. Called with the lock held.
    Claim claim();
    void process(const Claim& claim) const;
    // Counts a claim's lines as done. Called with the lock held.
    void claimDone(const Claim& claim);
    // Claims are taken top down, so every claimed line is done exactly when
    // the finished run from the top reaches the last one claimed.
    bool noneInWork() const { return m_ready == m_claimed && !m_sinkBusy; }

    const LineProcessor& m_processor;
    std::mutex m_mutex;
    std::condition_variable_any m_linesWaiting;
    std::condition_variable_any m_linesReady;
    std::condition_variable m_linesDone;
    std::uint8_t* m_page = nullptr;
    std::size_t m_lineBytes = 0;
    int m_arrived = 0;
    int m_claimed = 0;
    // Lines from the top that are processed with every line above them.
    int m_ready = 0;
    // Claims done below one still in work: (first line, count).
    std::vector<std::pair<int, int>> m_doneAhead;
    LineSink m_sink;
    bool m_handingOn = false;
    bool m_sinkBusy = false;
    bool m_sinkRefused = false;
    int m_handedOn = 0;
    // Last: the threads end before the state they use goes away.
    std::jthread m_worker;
    std::jthread m_handOnThread;
};

} // namespace tintovar::cli
