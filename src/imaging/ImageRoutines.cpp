#include "imaging/ImageRoutines.h"

#include "imaging/RowBands.h"
#include "imaging/ToneRow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tintovar::imaging {

namespace {

bool isUsable(const std::uint8_t* pixels, int width, int height)
{
    return pixels != nullptr && width > 0 && height > 0;
}

std::uint8_t* memoryRow(std::uint8_t* pixels, int width, int row)
{
    return pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(dibStride(width));
}

void swapRedAndBlue(std::uint8_t* row, int width)
{
    for (std::uint8_t* pixel = row; pixel != row + 3 * width; pixel += 3)
        std::swap(pixel[0], pixel[2]);
}

// Puts each row's pixels, red and blue exchanged, into the other row: one
// pass over both rows does the swap and the reversal together.
void exchangeRowsSwappingRedAndBlue(std::uint8_t* upper, std::uint8_t* lower, int width)
{
    for (int x = 0; x < width; ++x) {
        std::uint8_t* a = upper + 3 * x;
        std::uint8_t* b = lower + 3 * x;
        const std::uint8_t a0 = a[0];
        const std::uint8_t a1 = a[1];
        const std::uint8_t a2 = a[2];
        a[0] = b[2];
        a[1] = b[1];
        a[2] = b[0];
        b[0] = a2;
        b[1] = a1;
        b[2] = a0;
    }
}

void clearPadding(DibImage& image, int memoryRowIndex)
{
    std::uint8_t* row = image.row(memoryRowIndex);
    std::memset(row + image.pixelBytesPerRow(), 0,
                static_cast<std::size_t>(image.stride() - image.pixelBytesPerRow()));
}

// A band must take longer than waking a pool thread for it (some
// microseconds): 256 KiB take tens of them even with byte permutes.
constexpr long long kToneBandBytes = 256 * 1024;

// A colour library spends nanoseconds on a pixel, so 16 KiB already take tens
// of microseconds; smaller bands also split a small page more evenly.
constexpr long long kConversionBandBytes = 16 * 1024;

// A target keeps its memory across rebuilds of the same geometry.
bool prepareTarget(DibImage& target, int width, int height)
{
    if (!target.hasGeometry(width, height))
        target = DibImage::create(width, height);
    return !target.isNull();
}

} // namespace

void ImageProcess(std::uint8_t* pixels, int width, int height)
{
    if (!isUsable(pixels, width, height))
        return;
    int top = 0;
    int bottom = height - 1;
    for (; top < bottom; ++top, --bottom)
        exchangeRowsSwappingRedAndBlue(memoryRow(pixels, width, top), memoryRow(pixels, width, bottom), width);
    // An odd number of rows leaves the middle row in place.
    if (top == bottom)
        swapRedAndBlue(memoryRow(pixels, width, top), width);
}

void ImageProcess(DibImage& image)
{
    ImageProcess(image.pixels(), image.width(), image.height());
}

void ImageFlip(std::uint8_t* pixels, int width, int height)
{
    if (!isUsable(pixels, width, height))
        return;
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * 3;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = memoryRow(pixels, width, top);
        std::swap_ranges(upper, upper + pixelBytes, memoryRow(pixels, width, bottom));
    }
}

void ImageFlip(DibImage& image)
{
    ImageFlip(image.pixels(), image.width(), image.height());
}

bool copyScanBufferToImage(const std::uint8_t* buffer, int width, int height, int bytesPerLine,
                           DibImage& image)
{
    if (buffer == nullptr || bytesPerLine < width * 3 || !prepareTarget(image, width, height)) {
        image = DibImage();
        return false;
    }
    for (int line = 0; line < height; ++line) {
        std::memcpy(image.row(line), buffer + static_cast<std::size_t>(line) * bytesPerLine,
                    static_cast<std::size_t>(image.pixelBytesPerRow()));
        clearPadding(image, line);
    }
    return true;
}

void convertImageRows(DibImage& image, const RowConversion& convertRow, ConversionThreads threads)
{
    if (image.isNull() || !convertRow)
        return;
    const auto convertBand = [&image, &convertRow](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row)
            convertRow(image.row(row), image.width());
    };
    if (threads == ConversionThreads::One) {
        convertBand(0, image.height());
        return;
    }
    forEachRowBand(image.height(), rowsCovering(kConversionBandBytes, image.pixelBytesPerRow()), convertBand);
}

DibImage imageFromScanBuffer(const std::uint8_t* buffer, int width, int height, int bytesPerLine,
                             const RowConversion& convertRow, ConversionThreads threads)
{
    DibImage image;
    if (!copyScanBufferToImage(buffer, width, height, bytesPerLine, image))
        return image;
    convertImageRows(image, convertRow, threads);
    ImageProcess(image);
    return image;
}

bool mapThroughToneTable(const DibImage& source, const ToneTable& table, DibImage& target)
{
    if (source.isNull()) {
        target = DibImage();
        return true;
    }
    if (!prepareTarget(target, source.width(), source.height()))
        return false;

    // A copy of the table on this stack: the caller's table could lie in the
    // target's memory for all the compiler knows.
    const ToneTable levels = table;
    const int pixelBytes = source.pixelBytesPerRow();
    const auto mapRow = tone_row::canMapByPermutes() ? tone_row::mapByPermutes : tone_row::mapPortably;
    forEachRowBand(source.height(), rowsCovering(kToneBandBytes, pixelBytes),
                   [&source, &target, &levels, pixelBytes, mapRow](int firstRow, int endRow) {
                       for (int row = firstRow; row < endRow; ++row) {
                           mapRow(source.row(row), target.row(row), pixelBytes, levels.data());
                           clearPadding(target, row);
                       }
                   });
    return true;
}

} // namespace tintovar::imaging
