#include "ImageFixtures.h"

#include <algorithm>
#include <random>

namespace tintovar::imaging::test {

StoredPixel pixelAt(const DibImage& image, int x, int line)
{
    // Picture line `line` is memory row height-1-line, and each pixel takes three bytes.
    const std::uint8_t* pixel = image.row(image.height() - 1 - line) + 3 * x;
    return {pixel[0], pixel[1], pixel[2]};
}

DibImage randomImage(int width, int height, unsigned seed, std::uint8_t paddingMarker)
{
    DibImage image = DibImage::create(width, height);
    std::mt19937 generator(seed);
    // 255 levels are drawn and those at or above the marker are moved up by one. With marker 0xEE
    // (238), 238 becomes 239 and 254 becomes 255, so no pixel byte equals the marker.
    std::uniform_int_distribution<int> level(0, 254);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* bytes = image.row(row);
        for (int index = 0; index < image.pixelBytesPerRow(); ++index) {
            const int value = level(generator);
            // Skip the marker by moving the values from it upwards one level.
            bytes[index] = static_cast<std::uint8_t>(value >= paddingMarker ? value + 1 : value);
        }
        // The bytes between the pixels and the stride are padding, and they get the marker.
        std::fill(bytes + image.pixelBytesPerRow(), bytes + image.stride(), paddingMarker);
    }
    return image;
}

std::vector<std::uint8_t> randomScanBuffer(int width, int height, int bytesPerLine, unsigned seed)
{
    // The buffer starts as all 0x5A and only width × 3 bytes per line are overwritten, so every
    // gap between lines keeps 0x5A. bytesPerLine must be at least width × 3.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytesPerLine) * height, 0x5A);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> level(0, 255);
    for (int line = 0; line < height; ++line) {
        auto start = buffer.begin() + static_cast<std::ptrdiff_t>(line) * bytesPerLine;
        std::generate(start, start + width * 3, [&] { return static_cast<std::uint8_t>(level(generator)); });
    }
    return buffer;
}

DibImage checkerboard(int width, int height)
{
    DibImage image = DibImage::create(width, height);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* bytes = image.row(row);
        for (int x = 0; x < width; ++x) {
            // Parity is taken over memory rows, and all three channels of a pixel get the same
            // level.
            const std::uint8_t level = (x + row) % 2 == 0 ? 0 : 255;
            std::fill(bytes + 3 * x, bytes + 3 * x + 3, level);
        }
    }
    return image;
}

std::vector<std::uint8_t> allBytes(const DibImage& image)
{
    // The copy runs over sizeInBytes, so padding bytes are included.
    return {image.pixels(), image.pixels() + image.sizeInBytes()};
}

} // namespace tintovar::imaging::test
