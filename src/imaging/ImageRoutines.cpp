#include "imaging/ImageRoutines.h"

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

DibImage imageFromScanBuffer(const std::uint8_t* buffer, int width, int height, int bytesPerLine,
                             const RowConversion& convertRow)
{
    DibImage image;
    if (!copyScanBufferToImage(buffer, width, height, bytesPerLine, image))
        return image;
    if (convertRow) {
        for (int line = 0; line < height; ++line)
            convertRow(image.row(line), width);
    }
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

    // A local copy tells the compiler that the stores below cannot change the
    // table, so its entries need not be reloaded around every store.
    const ToneTable levels = table;
    const int pixelBytes = source.pixelBytesPerRow();
    for (int row = 0; row < source.height(); ++row) {
        const std::uint8_t* in = source.row(row);
        std::uint8_t* out = target.row(row);
        for (int index = 0; index < pixelBytes; ++index)
            out[index] = levels[in[index]];
        clearPadding(target, row);
    }
    return true;
}

} // namespace tintovar::imaging
