/*
 * Tests the image routines. imageFromScanBuffer and copyScanBufferToImage turn a scanner page
 * buffer into a bottom-up blue-green-red DibImage. The page arrives top line first, in red, green,
 * blue, with lines bytesPerLine apart. A RowConversion can change each row on one thread or on
 * several. ImageFlip reverses row order, and ImageProcess does that while also swapping red and
 * blue. mapThroughToneTable is compared byte for byte with a reference built step by step. The
 * fixture images mark their padding, so a routine that copies or maps padding shows itself.
 */
#include "imaging/ImageRoutines.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <ostream>
#include <thread>
#include <vector>

namespace tintovar::imaging {
namespace {

using test::allBytes;
using test::pixelAt;
using test::StoredPixel;

// The whole memory row, padding included.
std::vector<std::uint8_t> memoryRowBytes(const DibImage& image, int row)
{
    return {image.row(row), image.row(row) + image.stride()};
}

TEST(ScanToImage, ScannedRedGreenBlueIsStoredBlueGreenRed)
{
    struct Case {
        StoredPixel scanned;  // red, green, blue as the scanner sends them
        StoredPixel stored;   // blue, green, red as the image keeps them
    };
    // Each case is one pixel: the first and third bytes trade places and green stays.
    for (const Case& pixel : {Case{{255, 0, 0}, {0, 0, 255}}, Case{{0, 0, 255}, {255, 0, 0}},
                              Case{{10, 20, 30}, {30, 20, 10}}, Case{{7, 7, 7}, {7, 7, 7}}}) {
        const std::vector<std::uint8_t> buffer(pixel.scanned.begin(), pixel.scanned.end());
        const DibImage image = imageFromScanBuffer(buffer.data(), 1, 1, 3);
        ASSERT_TRUE(image.hasGeometry(1, 1));
        EXPECT_EQ(pixelAt(image, 0, 0), pixel.stored);
        // A one-pixel row is four bytes, and byte 3 is its padding.
        EXPECT_EQ(image.pixels()[3], 0) << "padding";
    }
}

TEST(ScanToImage, TopScanLineBecomesTheLastMemoryRow)
{
    // Picture: top line red, bottom line blue.
    const std::vector<std::uint8_t> buffer{255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
    const DibImage image = imageFromScanBuffer(buffer.data(), 2, 2, 6);
    ASSERT_TRUE(image.hasGeometry(2, 2));
    // Memory row 0 holds the picture's bottom line. Its blue stored as 255, 0, 0 in blue-green-red
    // order, followed by two zero padding bytes.
    const std::vector<std::uint8_t> bottomRowBlue{255, 0, 0, 255, 0, 0, 0, 0};
    const std::vector<std::uint8_t> topRowRed{0, 0, 255, 0, 0, 255, 0, 0};
    EXPECT_EQ(memoryRowBytes(image, 0), bottomRowBlue);
    EXPECT_EQ(memoryRowBytes(image, 1), topRowRed);
}

TEST(ScanToImage, OddWidthKeepsEveryRowAligned)
{
    // 825 pixels: buffer lines 2,475 bytes apart, image rows 2,476 apart.
    const int width = 825;
    const int height = 6;
    const std::vector<std::uint8_t> buffer = test::randomScanBuffer(width, height, width * 3, 3);
    // The target is filled with other random pixels and 0xEE padding, so bytes the copy leaves
    // untouched would show.
    DibImage image = test::randomImage(width, height, 5, 0xEE);  // stale pixels and marked padding
    const std::uint8_t* memory = image.pixels();

    ASSERT_TRUE(copyScanBufferToImage(buffer.data(), width, height, width * 3, image));
    EXPECT_EQ(image.pixels(), memory) << "same geometry reuses the memory";
    for (int line = 0; line < height; ++line) {
        const std::uint8_t* expected = buffer.data() + line * 2475;
        EXPECT_TRUE(std::equal(expected, expected + 2475, image.row(line))) << "line " << line;
        // Byte 2475 is the only padding byte of a 2,476-byte row.
        EXPECT_EQ(image.row(line)[2475], 0) << "padding of line " << line;
    }
}

TEST(ScanToImage, LinesFartherApartThanTheirPixelsAreReadFromTheirStart)
{
    // Lines hold 9 pixel bytes but lie 16 apart, while image rows are 12 bytes.
    const std::vector<std::uint8_t> buffer = test::randomScanBuffer(3, 4, 16, 9);
    DibImage image;
    ASSERT_TRUE(copyScanBufferToImage(buffer.data(), 3, 4, 16, image));
    for (int line = 0; line < 4; ++line) {
        const std::vector<std::uint8_t> expected(buffer.begin() + line * 16, buffer.begin() + line * 16 + 9);
        std::vector<std::uint8_t> row = memoryRowBytes(image, line);
        EXPECT_EQ(std::vector<std::uint8_t>(row.begin(), row.begin() + 9), expected);
        EXPECT_EQ(row[9] | row[10] | row[11], 0) << "the 0x5A gap must not reach the padding";
    }
}

TEST(ScanToImage, UnusableInputGivesANullImage)
{
    const std::vector<std::uint8_t> buffer(12, 1);
    DibImage image = DibImage::create(2, 2);
    // A null buffer fails and also leaves the target null.
    EXPECT_FALSE(copyScanBufferToImage(nullptr, 2, 2, 6, image));
    EXPECT_TRUE(image.isNull());
    // Two pixels need 6 bytes a line, more than the 5 given.
    EXPECT_FALSE(copyScanBufferToImage(buffer.data(), 2, 2, 5, image)) << "lines shorter than their pixels";
    EXPECT_FALSE(copyScanBufferToImage(buffer.data(), 0, 2, 6, image));
    EXPECT_TRUE(imageFromScanBuffer(nullptr, 2, 2, 6).isNull());
}

TEST(ScanToImage, RowConversionSeesRedGreenBlueRowsTopLineFirst)
{
    const int width = 5;
    const int height = 3;
    const std::vector<std::uint8_t> buffer = test::randomScanBuffer(width, height, width * 3, 21);
    std::vector<std::vector<std::uint8_t>> seenRows;
    // Records each row handed over, then inverts it, so the stored result shows whether the
    // conversion ran before the channel swap.
    const auto invert = [&](std::uint8_t* row, int pixelCount) {
        EXPECT_EQ(pixelCount, width);
        seenRows.emplace_back(row, row + pixelCount * 3);
        std::transform(row, row + pixelCount * 3, row, [](std::uint8_t byte) { return 255 - byte; });
    };

    const DibImage image = imageFromScanBuffer(buffer.data(), width, height, width * 3, invert);
    ASSERT_EQ(seenRows.size(), 3u);
    for (int line = 0; line < height; ++line) {
        const std::vector<std::uint8_t> scanned(buffer.begin() + line * 15, buffer.begin() + line * 15 + 15);
        // The calls see the scanned lines in order, still red, green, blue, so the conversion
        // comes before the swap and the row reversal.
        EXPECT_EQ(seenRows[line], scanned) << "call " << line;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* rgb = scanned.data() + 3 * x;
            const StoredPixel convertedAndSwapped{static_cast<std::uint8_t>(255 - rgb[2]),
                                                  static_cast<std::uint8_t>(255 - rgb[1]),
                                                  static_cast<std::uint8_t>(255 - rgb[0])};
            EXPECT_EQ(pixelAt(image, x, line), convertedAndSwapped) << "x " << x << " line " << line;
        }
    }
}

// A conversion whose result depends on the row's bytes alone and changes
// again when applied twice, so a row missed or converted twice shows.
void scrambleRow(std::uint8_t* row, int pixelCount)
{
    // pixel[2] is computed from the already changed pixel[0], so the result depends on doing the
    // three steps in this order.
    for (std::uint8_t* pixel = row; pixel != row + 3 * pixelCount; pixel += 3) {
        const std::uint8_t red = pixel[0];
        pixel[0] = static_cast<std::uint8_t>(pixel[1] * 7 + 13);
        pixel[1] = static_cast<std::uint8_t>(pixel[2] ^ 0xA5);
        pixel[2] = static_cast<std::uint8_t>(red + pixel[0]);
    }
}

TEST(ScanToImage, ConversionOnSeveralThreadsGivesTheOneThreadImage)
{
    for (const int height : {3, 1169}) {
        const int width = 824;
        // Lines are padded by four extra bytes, and both a three-row and a page-height image are
        // run.
        const std::vector<std::uint8_t> buffer = test::randomScanBuffer(width, height, width * 3 + 4, 23);
        std::atomic<int> calls = 0;
        const RowConversion countedScramble = [&calls](std::uint8_t* row, int pixelCount) {
            calls.fetch_add(1);
            scrambleRow(row, pixelCount);
        };

        const DibImage oneThread =
            imageFromScanBuffer(buffer.data(), width, height, width * 3 + 4, countedScramble, ConversionThreads::One);
        const DibImage severalThreads = imageFromScanBuffer(buffer.data(), width, height, width * 3 + 4,
                                                            countedScramble, ConversionThreads::Several);

        // Both images share one counter, so each of the two runs must call the conversion once per
        // row.
        EXPECT_EQ(calls.load(), 2 * height) << "one call a row, " << height << " rows";
        EXPECT_EQ(allBytes(severalThreads), allBytes(oneThread)) << height << " rows";
    }
}

TEST(ScanToImage, ConversionOnOneThreadStaysOnTheCallingThreadInRowOrder)
{
    const int width = 824;
    const int height = 1169;
    const std::vector<std::uint8_t> buffer = test::randomScanBuffer(width, height, width * 3, 25);
    // The vectors are not guarded, which is enough only because every call is expected on this
    // thread.
    std::vector<std::thread::id> threads;
    std::vector<const std::uint8_t*> rows;
    const auto record = [&](std::uint8_t* row, int) {
        threads.push_back(std::this_thread::get_id());
        rows.push_back(row);
    };

    const DibImage image = imageFromScanBuffer(buffer.data(), width, height, width * 3, record, ConversionThreads::One);

    ASSERT_EQ(rows.size(), static_cast<std::size_t>(height));
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), height);
    // Row addresses only increase, so rows are handed over in memory order.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << "memory row 0, the top line, comes first";
}

TEST(ScanToImage, ConvertingRowsOfANullImageOrWithoutAConversionChangesNothing)
{
    DibImage empty;
    bool called = false;
    // A null image has no rows, so the conversion must not run.
    convertImageRows(empty, [&](std::uint8_t*, int) { called = true; }, ConversionThreads::Several);
    EXPECT_FALSE(called);

    DibImage image = test::randomImage(5, 4, 27, 0xEE);
    const std::vector<std::uint8_t> before = allBytes(image);
    // An empty RowConversion leaves every byte as it was.
    convertImageRows(image, RowConversion(), ConversionThreads::Several);
    EXPECT_EQ(allBytes(image), before);
}

struct RowOrderCase {
    int width;
    int height;
};

void PrintTo(const RowOrderCase& geometry, std::ostream* out)
{
    *out << geometry.width << 'x' << geometry.height;
}

class RowOrder : public testing::TestWithParam<RowOrderCase> {};

// Memory row r of the result holds the pixels of memory row height-1-r of the
// input; every padding byte stays where it was.
TEST_P(RowOrder, FlipReversesRowsAndLeavesPaddingInPlace)
{
    const auto [width, height] = GetParam();
    DibImage image = test::randomImage(width, height, 31, 0xEE);
    for (int row = 0; row < height; ++row)
        std::fill(image.row(row) + width * 3, image.row(row) + image.stride(), static_cast<std::uint8_t>(0xA0 + row));
    const DibImage before = image.clone();

    ImageFlip(image);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* expected = before.row(height - 1 - row);
        EXPECT_TRUE(std::equal(expected, expected + width * 3, image.row(row))) << "row " << row;
        // The padding is compared with the same row before the flip, not with the row whose pixels
        // moved there.
        EXPECT_TRUE(std::equal(before.row(row) + width * 3, before.row(row) + image.stride(),
                               image.row(row) + width * 3))
            << "padding of row " << row;
    }
}

TEST_P(RowOrder, ProcessSwapsRedAndBlueAndReversesRows)
{
    const auto [width, height] = GetParam();
    DibImage image = test::randomImage(width, height, 37, 0xEE);
    const DibImage before = image.clone();

    // This overload takes the raw pixel pointer with width and height. The 0xEE padding must still
    // be there afterwards.
    ImageProcess(image.pixels(), width, height);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = before.row(height - 1 - row);
        const std::uint8_t* result = image.row(row);
        for (int x = 0; x < width; ++x) {
            const StoredPixel expected{source[3 * x + 2], source[3 * x + 1], source[3 * x]};
            const StoredPixel actual{result[3 * x], result[3 * x + 1], result[3 * x + 2]};
            ASSERT_EQ(actual, expected) << "x " << x << " row " << row;
        }
        EXPECT_TRUE(std::all_of(result + width * 3, result + image.stride(),
                                [](std::uint8_t byte) { return byte == 0xEE; }))
            << "padding of row " << row;
    }
}

// Widths 1, 4, 3, 5 and 825 leave 1, 0, 3, 1 and 1 padding bytes a row. Odd heights have a middle
// row that stays in place.
INSTANTIATE_TEST_SUITE_P(Pictures, RowOrder,
                         testing::Values(RowOrderCase{1, 1}, RowOrderCase{4, 1}, RowOrderCase{3, 2},
                                         RowOrderCase{5, 2}, RowOrderCase{5, 3}, RowOrderCase{825, 4},
                                         RowOrderCase{825, 5}));

TEST(RowOrderExamples, OneLinePictureKeepsItsRowAndTwoLinesAreExchanged)
{
    // Two pixels make an 8-byte row, two of its bytes padding.
    DibImage single = DibImage::create(2, 1);
    const std::vector<std::uint8_t> row{1, 2, 3, 4, 5, 6, 0, 0};
    std::copy(row.begin(), row.end(), single.row(0));
    ImageFlip(single);
    EXPECT_EQ(memoryRowBytes(single, 0), row);
    // With a single row there is nothing to reverse, so ImageProcess only swaps the first and
    // third byte of each pixel.
    ImageProcess(single);
    EXPECT_EQ(memoryRowBytes(single, 0), (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 0, 0}));

    DibImage pair = DibImage::create(1, 2);
    std::copy_n(std::vector<std::uint8_t>{1, 2, 3}.begin(), 3, pair.row(0));
    std::copy_n(std::vector<std::uint8_t>{7, 8, 9}.begin(), 3, pair.row(1));
    ImageFlip(pair);
    EXPECT_EQ(memoryRowBytes(pair, 0), (std::vector<std::uint8_t>{7, 8, 9, 0}));
    EXPECT_EQ(memoryRowBytes(pair, 1), (std::vector<std::uint8_t>{1, 2, 3, 0}));
    ImageProcess(pair);
    EXPECT_EQ(memoryRowBytes(pair, 0), (std::vector<std::uint8_t>{3, 2, 1, 0}));
    EXPECT_EQ(memoryRowBytes(pair, 1), (std::vector<std::uint8_t>{9, 8, 7, 0}));
}

TEST(RowOrderExamples, NullImageIsLeftAlone)
{
    DibImage empty;
    ImageProcess(empty);
    ImageFlip(empty);
    EXPECT_TRUE(empty.isNull());
}

// What the adjusted image was made by step for step: the source read out top
// line first into a block of tight lines, every byte mapped, the block copied
// line r to memory row r of a new image, and that image flipped.
DibImage literalAdjustedImage(const DibImage& source, const ToneTable& table)
{
    const int width = source.width();
    const int height = source.height();
    const int lineBytes = width * 3;
    // Lines in the block are width × 3 bytes, with no padding.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(lineBytes) * height);
    for (int line = 0; line < height; ++line)
        std::memcpy(block.data() + line * lineBytes, source.row(height - 1 - line), lineBytes);
    for (std::uint8_t& byte : block)
        byte = table[byte];
    DibImage adjusted = DibImage::create(width, height);
    for (int line = 0; line < height; ++line)
        std::memcpy(adjusted.row(line), block.data() + line * lineBytes, lineBytes);
    // Copying block line r to memory row r puts the top line first, and the flip moves it to the
    // last row where a bottom-up image keeps it.
    ImageFlip(adjusted);
    return adjusted;
}

TEST(ToneMapping, EqualsTheStepByStepResult)
{
    ToneTable table;
    BuildToneTable(table, 150, 130, 200, 20, 180.0f);
    // A few rows go through in one piece; whole pages are split between
    // threads, and every width leaves a different remainder after the groups
    // of four bytes the inner loop takes.
    struct Geometry {
        int width;
        int height;
    };
    // Widths 824 to 827 take 2,472, 2,475, 2,478 and 2,481 bytes a row, leaving 0, 3, 2 and 1
    // bytes after groups of four.
    for (const Geometry geometry : {Geometry{824, 9}, Geometry{825, 9}, Geometry{826, 9}, Geometry{827, 9},
                                    Geometry{1, 3}, Geometry{824, 1169}, Geometry{827, 1169}, Geometry{3, 1169}}) {
        const DibImage source = test::randomImage(geometry.width, geometry.height,
                                                  static_cast<unsigned>(geometry.width * geometry.height), 0xEE);
        DibImage adjusted;
        ASSERT_TRUE(mapThroughToneTable(source, table, adjusted));
        EXPECT_EQ(allBytes(adjusted), allBytes(literalAdjustedImage(source, table)))
            << geometry.width << "x" << geometry.height;
    }
}

TEST(ToneMapping, NeutralTableReproducesTheSourcePixelsAndNoPadding)
{
    // The source's padding holds 0xEE, a level none of its pixels has: it
    // must appear nowhere in the result.
    const DibImage source = test::randomImage(825, 7, 41, 0xEE);
    DibImage adjusted;
    ASSERT_TRUE(mapThroughToneTable(source, identityToneTable(), adjusted));
    ASSERT_TRUE(adjusted.hasGeometry(825, 7));
    for (int row = 0; row < 7; ++row) {
        // Each row matches the same source row, so the mapping keeps the row order, and the single
        // padding byte at 2475 is zero.
        EXPECT_TRUE(std::equal(source.row(row), source.row(row) + 2475, adjusted.row(row))) << "row " << row;
        EXPECT_EQ(adjusted.row(row)[2475], 0) << "padding of row " << row;
    }
    const auto bytes = allBytes(adjusted);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xEE), 0);
}

TEST(ToneMapping, EveryChannelGoesThroughTheOneTable)
{
    ToneTable inverted;
    // Filling through reverse iterators sets table[255] to 0 and table[0] to 255, so every byte b
    // maps to 255 - b.
    std::iota(inverted.rbegin(), inverted.rend(), 0);
    DibImage source = DibImage::create(2, 1);
    const std::vector<std::uint8_t> pixels{0, 100, 255, 1, 2, 3};
    std::copy(pixels.begin(), pixels.end(), source.row(0));

    DibImage adjusted;
    ASSERT_TRUE(mapThroughToneTable(source, inverted, adjusted));
    // 0, 100, 255 become 255, 155, 0, and the two padding bytes stay zero.
    EXPECT_EQ(memoryRowBytes(adjusted, 0), (std::vector<std::uint8_t>{255, 155, 0, 254, 253, 252, 0, 0}));
}

TEST(ToneMapping, ReusesATargetOfTheSameSizeAndRemakesOthers)
{
    const DibImage source = test::randomImage(825, 5, 43, 0xEE);
    DibImage adjusted = test::randomImage(825, 5, 47, 0x77);  // stale pixels, dirty padding
    const std::uint8_t* memory = adjusted.pixels();
    ToneTable table;
    BuildToneTable(table, 80, 120, 240, 10, 90.0f);

    ASSERT_TRUE(mapThroughToneTable(source, table, adjusted));
    // A target already 825 × 5 keeps its memory and only has its bytes rewritten.
    EXPECT_EQ(adjusted.pixels(), memory);
    EXPECT_EQ(allBytes(adjusted), allBytes(literalAdjustedImage(source, table)));

    DibImage wrongSize = DibImage::create(824, 5);
    ASSERT_TRUE(mapThroughToneTable(source, table, wrongSize));
    EXPECT_TRUE(wrongSize.hasGeometry(825, 5));
    // A target of the wrong width is remade at the source's size and gets the same bytes as the
    // reused one.
    EXPECT_EQ(allBytes(wrongSize), allBytes(adjusted));
}

TEST(ToneMapping, NullSourceEmptiesTheTarget)
{
    DibImage adjusted = DibImage::create(4, 4);
    // A null source counts as success and leaves the target null.
    EXPECT_TRUE(mapThroughToneTable(DibImage(), identityToneTable(), adjusted));
    EXPECT_TRUE(adjusted.isNull());
}

} // namespace
} // namespace tintovar::imaging
