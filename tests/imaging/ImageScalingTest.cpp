/*
 * Tests the helpers that turn a DibImage, stored with its bottom picture line first in memory,
 * into Qt pictures: a view that shares the image memory in memory order, an upright copy in
 * picture order, and an area-averaging resize. The fixtures supply random images, scan buffers and
 * checkerboards. greyRange reduces a result to its darkest and lightest grey level, so that
 * averaging can be told apart from plain sampling. The cases cover scaling to the same size, exact
 * 2 x 2 halving, a fractional shrink, a whole-pixel enlargement, stretching each axis on its own,
 * and empty input.
 */
#include "imaging/ImageScaling.h"

#include "ImageFixtures.h"
#include "imaging/ImageRoutines.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tintovar::imaging {
namespace {

// The smallest and largest grey level over the whole picture, asserting that
// every pixel is grey.
std::pair<int, int> greyRange(const QImage& picture)
{
    // Both ends start inverted, so the first pixel sets both of them.
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // With all three channels equal, red alone stands for the grey level.
            EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
            darkest = std::min(darkest, qRed(pixel));
            lightest = std::max(lightest, qRed(pixel));
        }
    }
    return {darkest, lightest};
}

TEST(MemoryOrderView, SharesTheImageMemoryRowForRow)
{
    const DibImage image = test::randomImage(825, 3, 51, 0xEE);
    const QImage view = memoryOrderView(image);
    EXPECT_EQ(view.constBits(), image.pixels());
    // 825 pixels of three bytes make 2475 bytes, rounded up to a four-byte boundary, which gives
    // 2476.
    EXPECT_EQ(view.bytesPerLine(), 2476);
    EXPECT_EQ(view.format(), QImage::Format_BGR888);
    EXPECT_EQ(view.size(), QSize(825, 3));
    // View row 0 is memory row 0, the bottom picture line.
    const test::StoredPixel bottomLeft = test::pixelAt(image, 0, 2);
    // The stored pixel holds blue, green and red in that order, so its bytes go to qRgb reversed.
    EXPECT_EQ(view.pixel(0, 0), qRgb(bottomLeft[2], bottomLeft[1], bottomLeft[0]));
    // An empty image gives a null view rather than a view of no memory.
    EXPECT_TRUE(memoryOrderView(DibImage()).isNull());
}

TEST(UprightCopy, ShowsTheScannedPageAsScanned)
{
    const int width = 7;
    const int height = 5;
    // The stride equals width * 3, so the buffer is tightly packed RGB with the top line first.
    const std::vector<std::uint8_t> buffer = test::randomScanBuffer(width, height, width * 3, 53);
    const QImage upright = uprightCopy(imageFromScanBuffer(buffer.data(), width, height, width * 3));
    ASSERT_EQ(upright.size(), QSize(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel (x, y) starts at (y * width + x) * 3; the round trip through the stored form
            // must land it back at (x, y).
            const std::uint8_t* rgb = buffer.data() + (y * width + x) * 3;
            EXPECT_EQ(upright.pixel(x, y), qRgb(rgb[0], rgb[1], rgb[2])) << x << ',' << y;
        }
    }
}

TEST(AreaAverageScaled, AtItsOwnSizeIsTheUprightPicture)
{
    const DibImage image = test::randomImage(37, 23, 57, 0xEE);
    // At the same size every target pixel covers exactly one source pixel, so nothing may drift.
    const QImage scaled = areaAverageScaled(image, QSize(37, 23));
    ASSERT_EQ(scaled.format(), QImage::Format_RGB32);
    EXPECT_EQ(scaled, uprightCopy(image).convertToFormat(QImage::Format_RGB32));
}

TEST(AreaAverageScaled, HalvingAveragesEachTwoByTwoBlock)
{
    // Picture lines top to bottom, grey levels: 0 10 | 100 200
    //                                           20 30 | 50  51
    DibImage image = DibImage::create(4, 2);
    const auto setGrey = [&](int x, int line, std::uint8_t level) {
        std::fill_n(image.row(1 - line) + 3 * x, 3, level);
    };
    const int levels[2][4] = {{0, 10, 100, 200}, {20, 30, 50, 51}};
    for (int line = 0; line < 2; ++line)
        for (int x = 0; x < 4; ++x)
            setGrey(x, line, static_cast<std::uint8_t>(levels[line][x]));

    // Going from 4 x 2 to 2 x 1, each target pixel covers exactly one 2 x 2 block.
    const QImage scaled = areaAverageScaled(image, QSize(2, 1));
    ASSERT_EQ(scaled.size(), QSize(2, 1));
    EXPECT_EQ(scaled.pixel(0, 0), qRgb(15, 15, 15));     // (0 + 10 + 20 + 30) / 4
    EXPECT_EQ(scaled.pixel(1, 0), qRgb(100, 100, 100));  // (100 + 200 + 50 + 51) / 4 = 100.25
}

TEST(AreaAverageScaled, ShrunkCheckerboardBecomesEvenGrey)
{
    // The preview page into a frame of the dialog's size: a ratio of about
    // 2.3 by 2.5, so each target pixel covers fractions of source pixels.
    const DibImage board = test::checkerboard(824, 1169);
    // 824 / 360 is about 2.29 and 1169 / 460 is about 2.54.
    const QImage scaled = areaAverageScaled(board, QSize(360, 460));
    ASSERT_EQ(scaled.size(), QSize(360, 460));
    const auto [darkest, lightest] = greyRange(scaled);
    // Averaged cells settle near mid-grey; the window from 120 to 136 allows for target pixels
    // that cover partial cells.
    EXPECT_GE(darkest, 120);
    EXPECT_LE(lightest, 136);

    // The same page sampled without averaging is far from even: the case
    // tells averaging from sampling.
    const QImage sampled = uprightCopy(board).scaled(360, 460, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const auto [sampledDarkest, sampledLightest] = greyRange(sampled);
    // Nearest sampling picks whole cells, so both extremes survive.
    EXPECT_GT(sampledLightest - sampledDarkest, 200);
}

TEST(AreaAverageScaled, EnlargingKeepsEdgesWhereTheyFall)
{
    // Red | blue, stretched to 98 x 48: each source pixel covers exactly 49
    // columns, so no column mixes the two.
    const std::vector<std::uint8_t> buffer{255, 0, 0, 0, 0, 255};
    const DibImage image = imageFromScanBuffer(buffer.data(), 2, 1, 6);
    const QImage scaled = areaAverageScaled(image, QSize(98, 48));
    ASSERT_EQ(scaled.size(), QSize(98, 48));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 98; ++x)
            ASSERT_EQ(scaled.pixel(x, y), x < 49 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << ',' << y;
    }
}

TEST(AreaAverageScaled, StretchesEachDirectionOnItsOwn)
{
    const DibImage image = test::randomImage(824, 1169, 59, 0xEE);
    // The sizes cover a shrink of both axes, a stronger vertical shrink, a single pixel, and an
    // enlargement of both axes.
    for (const QSize size : {QSize(360, 460), QSize(460, 100), QSize(1, 1), QSize(900, 1300)})
        EXPECT_EQ(areaAverageScaled(image, size).size(), size);
}

TEST(AreaAverageScaled, NothingToScaleGivesANullPicture)
{
    EXPECT_TRUE(areaAverageScaled(DibImage(), QSize(10, 10)).isNull());
    const DibImage image = DibImage::create(4, 4);
    // A zero or negative target dimension also gives a null picture, as an empty source does.
    EXPECT_TRUE(areaAverageScaled(image, QSize(0, 10)).isNull());
    EXPECT_TRUE(areaAverageScaled(image, QSize(10, -1)).isNull());
}

} // namespace
} // namespace tintovar::imaging
