#include "cli/ProgressLine.h"

#include <unistd.h>

namespace tintovar::cli {

namespace {

int percentOf(int linesRead, int totalLines)
{
    return totalLines > 0 ? static_cast<int>(100LL * linesRead / totalLines) : 0;
}

} // namespace

ProgressLine::ProgressLine(std::FILE* stream, bool shown)
    : m_stream(stream)
    , m_shown(shown)
{
}

ProgressLine::~ProgressLine()
{
    end();
}

std::string ProgressLine::text(int page, int pages, int linesRead, int totalLines)
{
    std::string line = "page " + std::to_string(page);
    if (pages > 0)
        line += " of " + std::to_string(pages);
    return line + ": " + std::to_string(percentOf(linesRead, totalLines)) + "%";
}

void ProgressLine::update(int page, int pages, int linesRead, int totalLines)
{
    if (!m_shown)
        return;
    const int percent = percentOf(linesRead, totalLines);
    // A terminal redrawn for every line of a 600-dpi page would cost more
    // than the page: only a change of the figure is written.
    if (percent == m_lastPercent && page == m_lastPage)
        return;
    m_lastPercent = percent;
    m_lastPage = page;
    std::fprintf(m_stream, "\r%s", text(page, pages, linesRead, totalLines).c_str());
    std::fflush(m_stream);
    m_lineOpen = true;
}

void ProgressLine::end()
{
    if (!m_lineOpen)
        return;
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
    m_lineOpen = false;
}

bool isTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

} // namespace tintovar::cli
