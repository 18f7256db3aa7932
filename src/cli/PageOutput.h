#pragma once

#include "cli/ScanOptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace tintovar::cli {

// One scanned page: `height` lines, top first, of `width` red, green, blue
// pixels, `bytesPerLine` apart.
struct PageImage {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    int resolution = 0;  // dots per inch, across and down
};

// Where the scanned pages go: one document, or a file a page. Every file is
// written beside its target and renamed over it when it is whole; a file not
// finished when the output goes away is removed.
class PageOutput {
public:
    virtual ~PageOutput() = default;

    // Creates the file the first page goes into, so a target that cannot be
    // written is known before the scanner moves.
    virtual bool prepare() = 0;

    // A page begins. Its lines fill `page.pixels` from the top: an output
    // may read a line once addLines has passed it, and every line once
    // endPage is called.
    virtual bool startPage(const PageImage& page) = 0;
    // The page's next `count` lines are final. It may be called on another
    // thread than the page's start and end, never at the same time.
    virtual bool addLines(int count) = 0;
    virtual bool endPage() = 0;
    // A whole page at once: its start, every line, its end.
    bool addPage(const PageImage& page);

    // Puts what is still open in place: a document with every page added.
    virtual bool finish() = 0;

    // What went wrong, in one sentence naming the file.
    const QString& errorText() const { return m_errorText; }
    // The files put in place so far, in order.
    const QStringList& finishedFiles() const { return m_finishedFiles; }

protected:
    bool fail(const QString& text);
    void finished(const QString& path) { m_finishedFiles.append(path); }

private:
    QString m_errorText;
    QStringList m_finishedFiles;
};

// The output for `format` at `path` ("-": standard output). With
// `numbered`, formats that hold one page a file get numbered files.
std::unique_ptr<PageOutput> makePageOutput(OutputFormat format, const QString& path, bool numbered);

// File `number` of a numbered series: "%d" or "%0Nd" in `path` is replaced
// by the number; without one, "-001" and so on goes before the extension.
QString numberedPath(const QString& path, int number);
// Whether `path` says where its number goes ("%d", "%03d").
bool hasNumberPlaceholder(const QString& path);

} // namespace tintovar::cli
