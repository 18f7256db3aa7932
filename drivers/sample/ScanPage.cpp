/*
 * Supplies the page a scan reads, one line of RGB bytes at a time. A page with a null picture is
 * the test chart, computed pixel by pixel: a one-pixel black frame around four horizontal bands of
 * grey ramp, colour bars, stripes and text-like glyphs. Otherwise a PPM picture, held as 3-byte
 * RGB, is sampled at the nearest pixel to fill the requested size.
 */
#include "ScanPage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace tintovar::sample_driver {

namespace {

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kPaper{255, 255, 255};
constexpr Colour kInk{32, 32, 32};

constexpr std::array<Colour, 8> kColourBars{{
    {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0},
}};

// Text-like detail: glyph cells of 6 by 10 pixels, each holding a 5 by 7 pattern.
constexpr int kCellWidth = 6;
constexpr int kCellHeight = 10;
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Cheap, stable scrambling so the glyphs look random but every run draws the same chart.
uint32_t scramble(uint32_t first, uint32_t second)
{
    uint32_t value = first * 73856093u ^ second * 19349663u;
    value ^= value >> 13;
    value *= 0x5bd1e995u;
    value ^= value >> 15;
    return value;
}

Colour textPixel(int x, int y)
{
    const int column = x / kCellWidth;
    const int row = y / kCellHeight;
    const int glyphX = x % kCellWidth;
    const int glyphY = y % kCellHeight;
    // The last column and the bottom three rows of each cell stay paper, spacing the glyphs apart.
    if (glyphX >= kGlyphWidth || glyphY >= kGlyphHeight)
        return kPaper;

    // About one cell in six is a space between words.
    const uint32_t cell = scramble(static_cast<uint32_t>(row), static_cast<uint32_t>(column));
    if (cell % 6 == 0)
        return kPaper;
    const uint32_t pattern = scramble(cell, 0x9E3779B9u);
    // Glyph positions run from 0 to 34, so the last three wrap onto bits 0 to 2.
    const int bit = (glyphY * kGlyphWidth + glyphX) % 32;
    return (pattern >> bit) & 1u ? kInk : kPaper;
}

Colour chartPixel(int x, int y, int width, int height)
{
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
        return kBlack;

    // y is below height, so this gives bands 0 to 3; with height 400, rows 0 to 99 are band 0.
    switch (y * 4 / height) {
    case 0: {
        // Black at the first pixel inside the frame, white at the last.
        const int span = std::max(width - 3, 1);
        // x runs from 1 to width - 2 inside the frame, giving 0 at x = 1 and 255 at x = width - 2.
        // The span is kept at least 1, so a very narrow page cannot divide by zero.
        const auto level = static_cast<uint8_t>((x - 1) * 255 / span);
        return {level, level, level};
    }
    case 1:
        // Eight equal bars; with width 800, each is 100 pixels wide.
        return kColourBars[static_cast<std::size_t>(x * 8 / width)];
    case 2: {
        const int lineWidth = x * 4 / width + 1;
        // Stripes 1 to 4 pixels wide across the quarters of the width, alternating black and
        // paper.
        return (x / lineWidth) % 2 == 0 ? kBlack : kPaper;
    }
    default:
        // Glyph rows are counted from three quarters of the height.
        return textPixel(x, y - height * 3 / 4);
    }
}

} // namespace

ScanPage::ScanPage(int width, int height, QImage picture)
    : m_width(width)
    , m_height(height)
    , m_picture(std::move(picture))
{
}

ScanPage ScanPage::testChart(int width, int height)
{
    return ScanPage(width, height, QImage());
}

std::optional<ScanPage> ScanPage::picture(const QString& path, int width, int height)
{
    // An unreadable or non-PPM file gives nullopt, which StartScan reports. The RGB888 conversion
    // gives the 3 bytes per pixel that drawLine copies.
    const QImage picture(path, "PPM");
    if (picture.isNull())
        return std::nullopt;
    return ScanPage(width, height, picture.convertToFormat(QImage::Format_RGB888));
}

void ScanPage::drawLine(int y, std::uint8_t* destination) const
{
    // destination must hold 3 bytes for each pixel of the width.
    if (m_picture.isNull()) {
        for (int x = 0; x < m_width; ++x) {
            const Colour colour = chartPixel(x, y, m_width, m_height);
            *destination++ = colour.red;
            *destination++ = colour.green;
            *destination++ = colour.blue;
        }
        return;
    }
    // Nearest pixel: the source pixel under the middle of the page pixel.
    const auto nearest = [](int position, int pageSize, int pictureSize) {
        // Maps the middle of page pixel p to picture row or column (2p + 1) * S / (2P); a 4-pixel
        // page over 2 picture pixels takes 0, 0, 1, 1. The result stays below S, and the 64-bit
        // arithmetic widens the products beyond int.
        return static_cast<int>((2 * std::int64_t{position} + 1) * pictureSize / (2 * std::int64_t{pageSize}));
    };
    const std::uint8_t* source = m_picture.constScanLine(nearest(y, m_height, m_picture.height()));
    for (int x = 0; x < m_width; ++x) {
        const std::uint8_t* pixel = source + 3 * nearest(x, m_width, m_picture.width());
        destination = std::copy_n(pixel, 3, destination);
    }
}

} // namespace tintovar::sample_driver
