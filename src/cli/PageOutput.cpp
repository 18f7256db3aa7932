#include "cli/PageOutput.h"

#include "cli/OutputFile.h"
#include "cli/PngEncoder.h"
#include "platform/FileDescriptor.h"
#include "platform/MessageService.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tintovar::cli {

namespace {

constexpr double kMetresPerInch = 0.0254;

// The page as an image that shares the page's memory: no copy is made.
QImage imageOfPage(const PageImage& page)
{
    QImage image(page.pixels, page.width, page.height, page.bytesPerLine, QImage::Format_RGB888);
    const int dotsPerMetre = static_cast<int>(std::lround(page.resolution / kMetresPerInch));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

const std::uint8_t* lineOf(const PageImage& page, int line)
{
    return page.pixels + static_cast<std::size_t>(line) * static_cast<std::size_t>(page.bytesPerLine);
}

bool writeImage(QIODevice& device, const QByteArray& format, const PageImage& page, QString& reason)
{
    QImageWriter writer(&device, format);
    if (writer.write(imageOfPage(page)))
        return true;
    reason = writer.errorString();
    return false;
}

// An output whose writer takes only a whole page: it writes the page when
// the page ends.
class WholePages : public PageOutput {
public:
    bool startPage(const PageImage& page) final
    {
        m_page = page;
        return true;
    }
    bool addLines(int) final { return true; }
    bool endPage() final { return writePage(m_page); }

protected:
    virtual bool writePage(const PageImage& page) = 0;

private:
    PageImage m_page;
};

// PNG or JPEG: a file a page, each put in place as soon as it is written.
// PNG lines are encoded as they come; Qt's JPEG writer takes the whole page.
class SeparateFiles final : public PageOutput {
public:
    SeparateFiles(OutputFormat format, QString path, bool numbered)
        : m_format(format)
        , m_path(std::move(path))
        , m_numbered(numbered)
    {
    }

    bool prepare() override { return openNextFile(); }

    bool startPage(const PageImage& page) override
    {
        if (!m_file && !openNextFile())
            return false;
        m_page = page;
        m_linesAdded = 0;
        if (m_format != OutputFormat::Png)
            return true;
        m_png.emplace(*m_file);
        return m_png->start(page.width, page.height, page.resolution) || pngFailed();
    }

    bool addLines(int count) override
    {
        if (!m_png)
            return true;
        for (const int end = m_linesAdded + count; m_linesAdded < end; ++m_linesAdded) {
            if (!m_png->addLine(lineOf(m_page, m_linesAdded)))
                return pngFailed();
        }
        return true;
    }

    bool endPage() override
    {
        if (m_png) {
            if (!m_png->finish())
                return pngFailed();
            m_png.reset();
        } else {
            QString reason;
            if (!writeImage(*m_file, "jpeg", m_page, reason))
                return writingFailed(reason);
        }
        if (!m_file->commit())
            return fail(m_file->errorText());
        finished(m_file->targetPath());
        m_file.reset();
        return true;
    }

    // Every page is in place once it ends; a file opened for a page that
    // never came, or never ended, goes away unused.
    bool finish() override { return true; }

private:
    bool openNextFile()
    {
        ++m_fileNumber;
        m_file.emplace(m_numbered ? numberedPath(m_path, m_fileNumber) : m_path);
        if (m_file->create())
            return true;
        const QString text = m_file->errorText();
        m_file.reset();
        return fail(text);
    }

    bool pngFailed() { return writingFailed(m_png->errorText()); }

    bool writingFailed(const QString& reason)
    {
        if (!m_file->errorText().isEmpty())
            return fail(m_file->errorText());
        return fail(platform::fileWriteErrorText(m_file->targetPath(), reason));
    }

    OutputFormat m_format;
    QString m_path;
    bool m_numbered;
    int m_fileNumber = 0;
    std::optional<OutputFile> m_file;
    // Writes into m_file: declared after it, so it goes first.
    std::optional<PngEncoder> m_png;
    PageImage m_page;
    int m_linesAdded = 0;
};

// PDF: a page of the scan's physical size a scanned page.
class PdfDocument final : public WholePages {
public:
    explicit PdfDocument(const QString& path)
        : m_file(path)
    {
    }

    bool prepare() override
    {
        if (!m_file.create())
            return fail(m_file.errorText());
        m_writer.emplace(&m_file);
        m_writer->setCreator(QStringLiteral("tintovar-scan"));
        return true;
    }

    bool finish() override
    {
        if (m_painter.isActive() && !m_painter.end())
            return failed();
        if (!m_file.commit())
            return failed();
        finished(m_file.targetPath());
        return true;
    }

private:
    bool writePage(const PageImage& page) override
    {
        // The page's own size: its pixels at the scan's resolution.
        const QSizeF inches(double(page.width) / page.resolution, double(page.height) / page.resolution);
        m_writer->setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch));
        m_writer->setPageMargins(QMarginsF());
        if (m_painter.isActive()) {
            if (!m_writer->newPage())
                return failed();
        } else {
            m_writer->setResolution(page.resolution);
            if (!m_painter.begin(&*m_writer))
                return failed();
        }
        m_painter.drawImage(QRectF(0, 0, page.width, page.height), imageOfPage(page));
        return m_file.errorText().isEmpty() || failed();
    }

    bool failed()
    {
        if (!m_file.errorText().isEmpty())
            return fail(m_file.errorText());
        return fail(platform::fileWriteErrorText(m_file.targetPath(), QStringLiteral("the PDF writer refused the page")));
    }

    OutputFile m_file;
    std::optional<QPdfWriter> m_writer;
    QPainter m_painter;
};

// PNM: one image after the other, in one file or on standard output.
class PnmStream final : public WholePages {
public:
    explicit PnmStream(const QString& path)
    {
        if (path == kStandardOutput)
            m_standardOutput.emplace();
        else
            m_file.emplace(path);
    }

    bool prepare() override
    {
        if (m_file)
            return m_file->create() || fail(m_file->errorText());
        // The descriptor stays open: it is the process's standard output.
        if (m_standardOutput->open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return true;
        return fail(sentence(m_standardOutput->errorString()));
    }

    bool finish() override
    {
        if (m_file) {
            if (!m_file->commit())
                return fail(m_file->errorText());
            finished(m_file->targetPath());
            return true;
        }
        return m_standardOutput->flush() || fail(sentence(m_standardOutput->errorString()));
    }

private:
    bool writePage(const PageImage& page) override
    {
        QString reason;
        if (writeImage(device(), "ppm", page, reason))
            return true;
        if (m_file && !m_file->errorText().isEmpty())
            return fail(m_file->errorText());
        return fail(sentence(reason));
    }

    QIODevice& device()
    {
        if (m_file)
            return *m_file;
        return *m_standardOutput;
    }

    static QString sentence(const QString& reason)
    {
        return platform::sentenceWithReason(QStringLiteral("The standard output could not be written"), reason);
    }

    std::optional<OutputFile> m_file;
    std::optional<QFile> m_standardOutput;
};

// A scratch file with no name, in the folder of `targetPath`, so it lives on
// the disk the output goes to and vanishes with its descriptor, whatever
// ends the process.
platform::FileDescriptor openScratchFile(const QString& targetPath, QString& reason)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(targetPath).absolutePath());
    platform::FileDescriptor scratch(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (scratch.isValid())
        return scratch;
    // File systems without unnamed files: a named one, unnamed at once.
    QByteArray pattern = folder + "/.tintovar-scan-XXXXXX";
    scratch.reset(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!scratch.isValid()) {
        reason = platform::systemErrorText(errno);
        return scratch;
    }
    ::unlink(pattern.constData());
    return scratch;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct TiffOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// TIFF: libtiff writes the pages into a scratch file, since it reads back
// what it wrote to link one page to the next; the finished file is then
// copied into the output file beside the target. Qt's TIFF writer holds one
// page a file.
class TiffDocument final : public PageOutput {
public:
    explicit TiffDocument(const QString& path)
        : m_file(path)
    {
    }

    bool prepare() override
    {
        if (!m_file.create())
            return fail(m_file.errorText());
        QString reason;
        m_scratch = openScratchFile(m_file.targetPath(), reason);
        if (!m_scratch.isValid())
            return fail(writingFailed(reason));

        const std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &TiffDocument::keepError, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &TiffDocument::ignoreWarning, this);
        // libtiff closes the descriptor it is given; the scratch file's own
        // stays open for the copy.
        platform::FileDescriptor forLibrary(::fcntl(m_scratch.get(), F_DUPFD_CLOEXEC, 0));
        if (!forLibrary.isValid())
            return fail(writingFailed(platform::systemErrorText(errno)));
        m_tiff.reset(TIFFFdOpenExt(forLibrary.get(), QFile::encodeName(m_file.targetPath()).constData(), "w",
                                   options.get()));
        if (!m_tiff)
            return fail(writingFailed(m_libraryError));
        forLibrary.release();
        return true;
    }

    bool startPage(const PageImage& page) override
    {
        TIFF* tiff = m_tiff.get();
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(m_pages), uint16_t(0));
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(page.resolution));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(page.resolution));
        TIFFSetField(tiff, TIFFTAG_SOFTWARE, "tintovar-scan");
        m_page = page;
        m_linesAdded = 0;
        m_line.resize(page.width * 3);
        return true;
    }

    bool addLines(int count) override
    {
        // libtiff takes a line to write through a non-const pointer; with the
        // horizontal predictor it changes the bytes it is given, so each line
        // goes through a copy and the page stays as scanned.
        for (const int end = m_linesAdded + count; m_linesAdded < end; ++m_linesAdded) {
            std::memcpy(m_line.data(), lineOf(m_page, m_linesAdded), std::size_t(m_line.size()));
            if (TIFFWriteScanline(m_tiff.get(), m_line.data(), uint32_t(m_linesAdded), 0) < 0)
                return fail(writingFailed(m_libraryError));
        }
        return true;
    }

    bool endPage() override
    {
        if (!TIFFWriteDirectory(m_tiff.get()))
            return fail(writingFailed(m_libraryError));
        ++m_pages;
        return true;
    }

    bool finish() override
    {
        // Closing writes what libtiff still holds.
        if (!TIFFFlush(m_tiff.get()))
            return fail(writingFailed(m_libraryError));
        m_tiff.reset();
        if (!copyScratchIntoOutput())
            return false;
        if (!m_file.commit())
            return fail(m_file.errorText());
        finished(m_file.targetPath());
        return true;
    }

private:
    bool copyScratchIntoOutput()
    {
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (off_t position = 0;;) {
            const ssize_t count = ::pread(m_scratch.get(), block.data(), std::size_t(block.size()), position);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return fail(writingFailed(platform::systemErrorText(errno)));
            if (count == 0)
                return true;
            if (m_file.write(block.constData(), count) != count)
                return fail(m_file.errorText());
            position += count;
        }
    }

    QString writingFailed(const QString& reason) const { return platform::fileWriteErrorText(m_file.targetPath(), reason); }

    static int keepError(TIFF*, void* self, const char* module, const char* format, va_list arguments)
    {
        std::array<char, 512> text{};
        std::vsnprintf(text.data(), text.size(), format, arguments);
        auto* document = static_cast<TiffDocument*>(self);
        if (document->m_libraryError.isEmpty()) {
            document->m_libraryError =
                QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module), QString::fromLocal8Bit(text.data()));
        }
        return 1;
    }

    // libtiff's warnings are about tags it writes as asked; they mean no harm
    // to the file.
    static int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    OutputFile m_file;
    platform::FileDescriptor m_scratch;
    std::unique_ptr<TIFF, TiffCloser> m_tiff;
    QString m_libraryError;
    int m_pages = 0;
    PageImage m_page;
    int m_linesAdded = 0;
    QByteArray m_line;
};

const QRegularExpression& numberPlaceholder()
{
    static const QRegularExpression placeholder(QStringLiteral("%(0?)(\\d*)d"));
    return placeholder;
}

} // namespace

bool PageOutput::addPage(const PageImage& page)
{
    return startPage(page) && addLines(page.height) && endPage();
}

bool PageOutput::fail(const QString& text)
{
    if (m_errorText.isEmpty())
        m_errorText = text;
    return false;
}

std::unique_ptr<PageOutput> makePageOutput(OutputFormat format, const QString& path, bool numbered)
{
    switch (format) {
    case OutputFormat::Png:
    case OutputFormat::Jpeg:
        return std::make_unique<SeparateFiles>(format, path, numbered);
    case OutputFormat::Pdf:
        return std::make_unique<PdfDocument>(path);
    case OutputFormat::Tiff:
        return std::make_unique<TiffDocument>(path);
    case OutputFormat::Pnm:
        return std::make_unique<PnmStream>(path);
    }
    return {};
}

bool hasNumberPlaceholder(const QString& path)
{
    return numberPlaceholder().match(path).hasMatch();
}

QString numberedPath(const QString& path, int number)
{
    const QRegularExpressionMatch match = numberPlaceholder().match(path);
    if (match.hasMatch()) {
        const int width = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
        const QChar fill = match.captured(1).isEmpty() ? QLatin1Char(' ') : QLatin1Char('0');
        QString result = path;
        return result.replace(match.capturedStart(), match.capturedLength(),
                              QStringLiteral("%1").arg(number, width, 10, fill));
    }
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    const QString numbered = QStringLiteral("-%1").arg(number, 3, 10, QLatin1Char('0'));
    if (suffix.isEmpty())
        return path + numbered;
    return path.chopped(suffix.size() + 1) + numbered + QLatin1Char('.') + suffix;
}

} // namespace tintovar::cli
