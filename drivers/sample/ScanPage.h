#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tintovar::sample_driver {

// A page as the scanner delivers it: `height` lines, top first, each of
// `width` pixels in red, green, blue order with no padding.
struct ScanPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    std::size_t bytesPerLine() const { return static_cast<std::size_t>(width) * 3; }
};

// A test chart drawn for the requested size, so every geometry gets a whole
// chart: a one-pixel black frame around four bands, top to bottom a grey ramp
// from black to white, eight colour bars, groups of fine vertical lines one to
// four pixels wide, and rows of text-like glyphs.
ScanPage renderTestChart(int width, int height);

// A binary PPM picture stretched to the requested size by nearest pixel, so
// each source pixel keeps its exact colour. Empty when the file cannot be read.
std::optional<ScanPage> loadPicture(const QString& path, int width, int height);

} // namespace tintovar::sample_driver
