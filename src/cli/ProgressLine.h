#pragma once

#include <cstdio>
#include <string>

namespace tintovar::cli {

// The progress line on standard error: "page k of n: p%", rewritten in place
// as lines arrive. It shows only when asked for and standard error is a
// terminal, so logs and pipes get no carriage returns.
class ProgressLine {
public:
    ProgressLine(std::FILE* stream, bool shown);
    // Ends the line, if one is showing.
    ~ProgressLine();

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool isShown() const { return m_shown; }

    // `pages` 0: as many as the feeder holds.
    void update(int page, int pages, int linesRead, int totalLines);
    // Ends the line, so a message can follow on a line of its own.
    void end();

    // What update() writes, without the carriage return.
    static std::string text(int page, int pages, int linesRead, int totalLines);

private:
    std::FILE* m_stream;
    bool m_shown;
    bool m_lineOpen = false;
    int m_lastPercent = -1;
    int m_lastPage = -1;
};

// Whether `stream` is a terminal.
bool isTerminal(std::FILE* stream);

} // namespace tintovar::cli
