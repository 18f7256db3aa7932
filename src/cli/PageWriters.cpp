#include "cli/PageWriters.h"

#include "cli/OutputFile.h"
#include "platform/FileDescriptor.h"
#include "platform/MessageService.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tintovar::cli {

namespace {

// The page as an image that shares the page's memory: no copy is made.
QImage imageOfPage(const PageImage& page)
{
    QImage image(page.pixels, page.width, page.height, page.bytesPerLine, QImage::Format_RGB888);
    image.setDotsPerMeterX(dotsPerMetre(page.resolution));
    image.setDotsPerMeterY(dotsPerMetre(page.resolution));
    return image;
}

bool writeImage(QIODevice& device, const QByteArray& format, const PageImage& page, QString& reason)
{
    QImageWriter writer(&device, format);
    if (writer.write(imageOfPage(page)))
        return true;
    reason = writer.errorString();
    return false;
}

// JPEG: Qt's writer takes the whole page when it ends.
class JpegFiles final : public SeparateFiles {
public:
    using SeparateFiles::SeparateFiles;

    bool writesLinesAsTheyCome() const override { return false; }

private:
    bool beginFile(OutputFile&, const PageImage&, QString&) override { return true; }
    bool writeLines(const PageImage&, int, int, QString&) override { return true; }
    bool endFile(OutputFile& file, const PageImage& page, QString& reason) override
    {
        return writeImage(file, "jpeg", page, reason);
    }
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

    bool failed() { return fail(m_file.failureText(QStringLiteral("the PDF writer refused the page"))); }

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
        return fail(standardOutputFailed(m_standardOutput->errorString()));
    }

    bool finish() override
    {
        if (m_file) {
            if (!m_file->commit())
                return fail(m_file->errorText());
            finished(m_file->targetPath());
            return true;
        }
        return m_standardOutput->flush() || fail(standardOutputFailed(m_standardOutput->errorString()));
    }

private:
    bool writePage(const PageImage& page) override
    {
        QString reason;
        if (writeImage(device(), "ppm", page, reason))
            return true;
        return fail(m_file ? m_file->failureText(reason) : standardOutputFailed(reason));
    }

    QIODevice& device()
    {
        if (m_file)
            return *m_file;
        return *m_standardOutput;
    }

    static QString standardOutputFailed(const QString& reason)
    {
        return writeErrorText(kStandardOutput.toString(), reason);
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
            return fail(m_file.failureText(reason));

        const std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &TiffDocument::keepError, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &TiffDocument::ignoreWarning, this);
        // libtiff closes the descriptor it is given; the scratch file's own
        // stays open for the copy.
        platform::FileDescriptor forLibrary(::fcntl(m_scratch.get(), F_DUPFD_CLOEXEC, 0));
        if (!forLibrary.isValid())
            return fail(m_file.failureText(platform::systemErrorText(errno)));
        m_tiff.reset(TIFFFdOpenExt(forLibrary.get(), QFile::encodeName(m_file.targetPath()).constData(), "w",
                                   options.get()));
        if (!m_tiff)
            return fail(m_file.failureText(m_libraryError));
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
                return fail(m_file.failureText(m_libraryError));
        }
        return true;
    }

    bool endPage() override
    {
        if (!TIFFWriteDirectory(m_tiff.get()))
            return fail(m_file.failureText(m_libraryError));
        ++m_pages;
        return true;
    }

    bool finish() override
    {
        // Closing writes what libtiff still holds.
        if (!TIFFFlush(m_tiff.get()))
            return fail(m_file.failureText(m_libraryError));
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
                return fail(m_file.failureText(platform::systemErrorText(errno)));
            if (count == 0)
                return true;
            if (m_file.write(block.constData(), count) != count)
                return fail(m_file.errorText());
            position += count;
        }
    }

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

} // namespace

} // namespace tintovar::cli

void tintovar_make_page_writer(tintovar::cli::OutputFormat format, const QString& path, bool numbered,
                               std::unique_ptr<tintovar::cli::PageOutput>& output)
{
    using namespace tintovar::cli;
    switch (format) {
    case OutputFormat::Jpeg:
        output = std::make_unique<JpegFiles>(path, numbered);
        return;
    case OutputFormat::Pdf:
        output = std::make_unique<PdfDocument>(path);
        return;
    case OutputFormat::Tiff:
        output = std::make_unique<TiffDocument>(path);
        return;
    case OutputFormat::Pnm:
        output = std::make_unique<PnmStream>(path);
        return;
    case OutputFormat::Png:
        break;
    }
    output.reset();
}
