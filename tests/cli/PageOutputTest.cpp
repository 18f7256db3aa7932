/*
 * Tests the writers that makePageOutput builds, one format at a time. Each writer is run through
 * prepare, then either whole pages through addPage or runs of lines through startPage, addLines
 * and endPage, then finish; the files are read back with Qt's readers and compared by pixels,
 * resolution or PDF media boxes. Every page comes from PageFixture, whose lines carry padding past
 * their pixels, so a writer that stepped by width instead of bytesPerLine would fail. Other tests
 * leave an output unfinished, aim it at a missing folder or cap the file size, and check that the
 * old target survives and the error names it.
 */
#include "cli/PageOutput.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tintovar::cli {
namespace {

using test::filesIn;
using test::readFile;
using test::TemporaryFolder;
using test::writeFile;

// A page of noise, which no encoder shrinks much, whose lines lie further
// apart than their pixels reach, as a driver's may.
struct PageFixture {
    // bytesPerLine adds five bytes past the pixels of each line; they keep the 0xEE fill because
    // the loop writes only the first width * 3 bytes. A width of 37 gives 116 bytes per line, 111
    // of them pixels.
    PageFixture(int width, int height, std::uint32_t seed)
        : width(width)
        , height(height)
        , bytesPerLine(width * 3 + 5)
        , bytes(std::size_t(bytesPerLine) * std::size_t(height), 0xEE)
    {
        std::uint32_t state = seed;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width * 3; ++x) {
                // A linear congruential step from the seed, so the same seed rebuilds the same
                // page on every run; only the top byte is kept, as the low bits of such a
                // generator repeat after short periods.
                state = state * 1664525u + 1013904223u;
                bytes[std::size_t(y * bytesPerLine + x)] = std::uint8_t(state >> 24);
            }
        }
    }

    // The PageImage points into this fixture's bytes, so it is only valid while the fixture lives;
    // the resolution defaults to 150 dpi.
    PageImage page(int resolution = 150) const { return {bytes.data(), width, height, bytesPerLine, resolution}; }

    // The page as an image, to compare with what is read back.
    QImage image() const
    {
        // Only width * 3 bytes of each line are copied and the padding is dropped, so this is what
        // a writer that honours bytesPerLine must produce.
        QImage picture(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            std::copy_n(bytes.data() + std::size_t(y * bytesPerLine), width * 3, picture.scanLine(y));
        return picture;
    }

    int width;
    int height;
    int bytesPerLine;
    std::vector<std::uint8_t> bytes;
};

QImage readBack(QImageReader& reader)
{
    // Readers may hand back other formats, for example 32-bit for PNG; converting to RGB888 makes
    // equality with the fixture's image a comparison of pixels and not of formats.
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

class PageOutputTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Writes the pages and finishes; the first failure fails the test.
    void writeAll(OutputFormat format, const QString& target, bool severalPages, const std::vector<PageImage>& pages)
    {
        const std::unique_ptr<PageOutput> output = makePageOutput(format, target, severalPages);
        ASSERT_TRUE(output->prepare()) << output->errorText().toStdString();
        for (const PageImage& page : pages)
            ASSERT_TRUE(output->addPage(page)) << output->errorText().toStdString();
        ASSERT_TRUE(output->finish()) << output->errorText().toStdString();
        // Read after finish, because that is the point at which the files count as finished.
        m_finished = output->finishedFiles();
    }

    TemporaryFolder m_folder;
    QStringList m_finished;
    // Three sizes and seeds, so that pages of a multi-page file that were swapped or mixed up
    // cannot pass for each other.
    const PageFixture m_first{37, 23, 1};
    const PageFixture m_second{20, 41, 2};
    const PageFixture m_third{64, 8, 3};
};

TEST_F(PageOutputTest, PngHoldsThePageExactlyWithItsResolution)
{
    writeAll(OutputFormat::Png, path("page.png"), false, {m_first.page(300)});

    EXPECT_EQ(m_finished, QStringList{path("page.png")});
    QImageReader reader(path("page.png"));
    const QImage image = readBack(reader);
    EXPECT_EQ(image, m_first.image());
    // 300 dpi is 300 / 0.0254 ≈ 11811.02 dots per metre.
    EXPECT_EQ(image.dotsPerMeterX(), 11811);  // 300 dpi
    EXPECT_EQ(filesIn(m_folder.path()), QStringList{"page.png"});
}

TEST_F(PageOutputTest, SeveralPagesOfOnePageFormatsGoIntoNumberedFiles)
{
    writeAll(OutputFormat::Png, path("scan.png"), true, {m_first.page(), m_second.page(), m_third.page()});

    // Three pages asked of a one-page format: each page gets its own file, with -001, -002 and
    // -003 before the extension.
    EXPECT_EQ(m_finished, (QStringList{path("scan-001.png"), path("scan-002.png"), path("scan-003.png")}));
    EXPECT_EQ(filesIn(m_folder.path()), (QStringList{"scan-001.png", "scan-002.png", "scan-003.png"}));
    QImageReader third(path("scan-003.png"));
    EXPECT_EQ(readBack(third), m_third.image());
}

TEST_F(PageOutputTest, TiffHoldsEveryPageExactlyInOneFile)
{
    writeAll(OutputFormat::Tiff, path("pages.tif"), true, {m_first.page(), m_second.page(), m_third.page()});

    EXPECT_EQ(m_finished, QStringList{path("pages.tif")});
    QImageReader reader(path("pages.tif"));
    // An ASSERT, so the loop below never reads past the last image.
    ASSERT_EQ(reader.imageCount(), 3);
    for (const PageFixture* page : {&m_first, &m_second, &m_third}) {
        const QImage image = readBack(reader);
        EXPECT_EQ(image, page->image()) << "page of " << page->width << " x " << page->height;
        // 150 / 0.0254 ≈ 5905.5, which is stored as 5906.
        EXPECT_EQ(image.dotsPerMeterX(), 5906);  // 150 dpi
        reader.jumpToNextImage();
    }
    EXPECT_EQ(filesIn(m_folder.path()), QStringList{"pages.tif"});
}

TEST_F(PageOutputTest, PnmHoldsThePagesOneAfterTheOther)
{
    writeAll(OutputFormat::Pnm, path("pages.pnm"), true, {m_first.page(), m_second.page()});

    const QByteArray file = readFile(path("pages.pnm"));
    const QByteArray firstHeader = "P6\n37 23\n255\n";
    // The header is 13 bytes and the pixels 37 * 23 * 3 = 2553, so the second page starts at byte
    // 2566; the pixels are written without the fixture's padding.
    const qsizetype firstSize = firstHeader.size() + 37 * 23 * 3;
    ASSERT_TRUE(file.startsWith(firstHeader));
    EXPECT_EQ(QImage::fromData(file.first(firstSize), "PPM").convertToFormat(QImage::Format_RGB888),
              m_first.image());
    EXPECT_EQ(QImage::fromData(file.sliced(firstSize), "PPM").convertToFormat(QImage::Format_RGB888),
              m_second.image());
}

TEST_F(PageOutputTest, ALineIsReadNoSoonerThanItIsAdded)
{
    // The page fills in as a scan fills it: each run of lines is put into
    // the page just before it is added, in runs of one, six and the rest.
    for (const OutputFormat format : {OutputFormat::Png, OutputFormat::Tiff, OutputFormat::Pnm}) {
        SCOPED_TRACE(formatName(format).toStdString());
        const QString target = path("filled." + formatName(format));
        // The page starts as zeros, and each run is copied in just before addLines; a writer that
        // read lines not yet added would see zeros and fail the comparison at the end.
        std::vector<std::uint8_t> filling(m_second.bytes.size(), 0);
        const PageImage page{filling.data(), m_second.width, m_second.height, m_second.bytesPerLine, 150};
        const std::unique_ptr<PageOutput> output = makePageOutput(format, target, false);
        ASSERT_TRUE(output->prepare());
        ASSERT_TRUE(output->startPage(page));
        int linesIn = 0;
        // For the second fixture's 41 lines the runs are 1, 6 and 34.
        for (const int run : {1, 6, m_second.height - 7}) {
            const std::size_t first = std::size_t(linesIn) * std::size_t(m_second.bytesPerLine);
            const std::size_t bytes = std::size_t(run) * std::size_t(m_second.bytesPerLine);
            std::copy_n(m_second.bytes.begin() + std::ptrdiff_t(first), bytes, filling.begin() + std::ptrdiff_t(first));
            ASSERT_TRUE(output->addLines(run)) << output->errorText().toStdString();
            linesIn += run;
        }
        ASSERT_TRUE(output->endPage()) << output->errorText().toStdString();
        ASSERT_TRUE(output->finish()) << output->errorText().toStdString();

        QImageReader reader(target);
        EXPECT_EQ(readBack(reader), m_second.image());
    }
}

TEST_F(PageOutputTest, JpegIsAReadablePictureOfThePage)
{
    writeAll(OutputFormat::Jpeg, path("page.jpg"), false, {m_first.page()});

    QImageReader reader(path("page.jpg"));
    EXPECT_EQ(QString::fromLatin1(reader.format()), "jpeg");
    EXPECT_EQ(reader.size(), QSize(37, 23));
}

TEST_F(PageOutputTest, PdfPagesHaveThePagesPhysicalSize)
{
    // 850 x 1100 pixels at 100 dpi: 8.5 x 11 inches, 612 x 792 points; the
    // second page 200 x 100 pixels at 100 dpi: 144 x 72 points.
    const PageFixture letter(850, 1100, 4);
    const PageFixture strip(200, 100, 5);
    writeAll(OutputFormat::Pdf, path("pages.pdf"), true, {letter.page(100), strip.page(100)});

    const QByteArray pdf = readFile(path("pages.pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    QStringList boxes;
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // fromLatin1 maps every byte to one character, so the PDF's binary streams cannot break the
    // scan. lround accepts sizes written with decimals, such as 612.0.
    for (const QRegularExpressionMatch& match : mediaBox.globalMatch(QString::fromLatin1(pdf)))
        boxes << QStringLiteral("%1x%2").arg(std::lround(match.captured(1).toDouble())).arg(std::lround(match.captured(2).toDouble()));
    EXPECT_EQ(boxes, (QStringList{"612x792", "144x72"}));
}

TEST_F(PageOutputTest, AnOutputNotFinishedLeavesTheTargetAsItWas)
{
    for (const OutputFormat format : {OutputFormat::Png, OutputFormat::Tiff, OutputFormat::Pdf, OutputFormat::Pnm}) {
        const QString target = path("kept." + formatName(format));
        writeFile(target, "the old contents");
        {
            // One file, so that PNG's prepare opens the new contents of the
            // target itself; a PNG page is put in place as soon as it ends.
            const std::unique_ptr<PageOutput> output = makePageOutput(format, target, false);
            ASSERT_TRUE(output->prepare());
            // The other formats first get one complete page, so the unfinished output already
            // holds finished data.
            if (format != OutputFormat::Png) {
                ASSERT_TRUE(output->addPage(m_first.page()));
            }
            // Then a page begun and half written, as a stopped scan leaves it.
            ASSERT_TRUE(output->startPage(m_second.page()));
            ASSERT_TRUE(output->addLines(m_second.height / 2));
        }
        EXPECT_EQ(readFile(target), "the old contents") << formatName(format).toStdString();
    }
    // Only the four targets remain: no temporary file is left beside them.
    EXPECT_EQ(filesIn(m_folder.path()), (QStringList{"kept.pdf", "kept.png", "kept.pnm", "kept.tiff"}));
}

TEST_F(PageOutputTest, AFolderThatDoesNotExistIsReportedBeforeAnyPage)
{
    for (const OutputFormat format : {OutputFormat::Png, OutputFormat::Tiff, OutputFormat::Pdf, OutputFormat::Pnm}) {
        const QString target = path("missing/page." + formatName(format));
        const std::unique_ptr<PageOutput> output = makePageOutput(format, target, false);
        EXPECT_FALSE(output->prepare());
        EXPECT_TRUE(output->errorText().startsWith(QStringLiteral("The file “%1” could not be written: ").arg(target)))
            << output->errorText().toStdString();
    }
}

TEST_F(PageOutputTest, AFullDiskFailsTheOutputAndKeepsTheOldFile)
{
    // 600 x 400 pixels of noise is 720000 bytes that barely compress, far past the 4096-byte
    // limit, so every format must hit the limit.
    const PageFixture large(600, 400, 6);
    for (const OutputFormat format : {OutputFormat::Png, OutputFormat::Tiff, OutputFormat::Pdf, OutputFormat::Pnm}) {
        const QString target = path("full." + formatName(format));
        writeFile(target, "the old contents");
        const test::FileSizeLimit limit(4096);
        // Asserted so that the test cannot pass only because no limit was set.
        ASSERT_TRUE(limit.isActive());
        const std::unique_ptr<PageOutput> output = makePageOutput(format, target, false);
        // The chain stops at the first step that fails, and errorText then describes that step.
        const bool written = output->prepare() && output->addPage(large.page()) && output->finish();
        EXPECT_FALSE(written) << formatName(format).toStdString();
        EXPECT_TRUE(output->errorText().contains(target)) << output->errorText().toStdString();
        EXPECT_EQ(readFile(target), "the old contents") << formatName(format).toStdString();
    }
    EXPECT_EQ(filesIn(m_folder.path()), (QStringList{"full.pdf", "full.png", "full.pnm", "full.tiff"}));
}

struct NumberedCase {
    const char* path;
    int number;
    const char* numbered;
};

TEST(NumberedPath, PutsTheNumberWhereThePathSaysElseBeforeTheExtension)
{
    // A printf-style %d placeholder takes the number in place, with its width; otherwise -NNN goes
    // before the extension, or at the end when the dot belongs to a folder; 1234 is wider than
    // three digits and is kept whole.
    const NumberedCase cases[] = {
        {"page.png", 1, "page-001.png"},
        {"/scans/letter.jpeg", 12, "/scans/letter-012.jpeg"},
        {"/scans.d/page", 3, "/scans.d/page-003"},
        {"page-%03d.png", 7, "page-007.png"},
        {"%d.png", 42, "42.png"},
        {"scan %2d of today.png", 5, "scan  5 of today.png"},
        {"page.png", 1234, "page-1234.png"},
    };
    for (const NumberedCase& numbered : cases)
        EXPECT_EQ(numberedPath(numbered.path, numbered.number), numbered.numbered) << numbered.path;

    EXPECT_TRUE(hasNumberPlaceholder("page-%03d.png"));
    EXPECT_TRUE(hasNumberPlaceholder("%d"));
    EXPECT_FALSE(hasNumberPlaceholder("page.png"));
    // The % here is not followed by a conversion, so it is not a placeholder.
    EXPECT_FALSE(hasNumberPlaceholder("100%.png"));
}

} // namespace
} // namespace tintovar::cli
