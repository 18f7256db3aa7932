#pragma once

#include "imaging/DibImage.h"

#include <array>
#include <cstdint>
#include <vector>

// Pictures the imaging tests build their cases from.
namespace tintovar::imaging::test {

// The bytes of one pixel as stored: blue, green, red.
using StoredPixel = std::array<std::uint8_t, 3>;

// Pixel x of picture line `line` (0 = top) of a bottom-up image.
StoredPixel pixelAt(const DibImage& image, int x, int line);

// A width x height image of pseudo-random pixel bytes, none of them equal to
// `paddingMarker`, with every padding byte set to the marker, so a routine
// that treats padding as pixels shows itself.
DibImage randomImage(int width, int height, unsigned seed, std::uint8_t paddingMarker);

// A page buffer as the scanner delivers it: top line first, red, green, blue,
// lines `bytesPerLine` apart; bytes between lines are 0x5A.
std::vector<std::uint8_t> randomScanBuffer(int width, int height, int bytesPerLine, unsigned seed);

// Black and white pixels alternating in both directions.
DibImage checkerboard(int width, int height);

// Every byte of the image, padding included.
std::vector<std::uint8_t> allBytes(const DibImage& image);

} // namespace tintovar::imaging::test
