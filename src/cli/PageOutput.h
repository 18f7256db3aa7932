#pragma once

#include "cli/ScanOptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace tintovar::cli {

class OutputFile;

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
    // Whether lines are written as addLines passes them; an output that
    // reads the page only when it ends need not be told of its lines.
    virtual bool writesLinesAsTheyCome() const { return true; }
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
// `numbered`, formats that hold one page a file get numbered files. PNG is
// written by the program itself; the other formats by its page writers
// module, loaded here.
std::unique_ptr<PageOutput> makePageOutput(OutputFormat format, const QString& path, bool numbered);

// What a failed write to `path` ("-": standard output) says, with `reason`.
QString writeErrorText(const QString& path, const QString& reason);

// Line `line` of `page`.
const std::uint8_t* lineOf(const PageImage& page, int line);
// A resolution in dots per metre, as PNG files and Qt's images keep it.
int dotsPerMetre(int dotsPerInch);

// An output whose writer takes only a whole page: it writes the page when
// the page ends.
class WholePages : public PageOutput {
public:
    bool startPage(const PageImage& page) final;
    bool addLines(int) final { return true; }
    bool endPage() final { return writePage(m_page); }
    bool writesLinesAsTheyCome() const final { return false; }

protected:
    virtual bool writePage(const PageImage& page) = 0;

private:
    PageImage m_page;
};

// A format that holds one page a file: the target itself, or numbered files
// beside it, each put in place as soon as its page ends. A file opened for a
// page that never came, or never ended, goes away unused.
class SeparateFiles : public PageOutput {
public:
    SeparateFiles(QString path, bool numbered);
    ~SeparateFiles() override;

    bool prepare() override;
    bool startPage(const PageImage& page) override;
    bool addLines(int count) override;
    bool endPage() override;
    bool finish() override { return true; }

protected:
    // The encoding of one page into `file`; on failure `reason` says why.
    virtual bool beginFile(OutputFile& file, const PageImage& page, QString& reason) = 0;
    virtual bool writeLines(const PageImage& page, int first, int count, QString& reason) = 0;
    virtual bool endFile(OutputFile& file, const PageImage& page, QString& reason) = 0;

private:
    bool openNextFile();

    QString m_path;
    bool m_numbered;
    int m_fileNumber = 0;
    std::unique_ptr<OutputFile> m_file;
    PageImage m_page;
    int m_linesAdded = 0;
};

// File `number` of a numbered series: "%d" or "%0Nd" in `path` is replaced
// by the number; without one, "-001" and so on goes before the extension.
QString numberedPath(const QString& path, int number);
// Whether `path` says where its number goes ("%d", "%03d").
bool hasNumberPlaceholder(const QString& path);

} // namespace tintovar::cli
