#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace tintovar::sample_driver {

// A page as the scanner delivers it: `height` lines, top first, each of
// `width` pixels in red, green, blue order with no padding. Lines are drawn
// when they are read, as a scanner's sensor delivers them, so a page at a
// high resolution never needs more than a line of memory.
class ScanPage {
public:
    // A test chart drawn for the requested size, so every geometry gets a
    // whole chart: a one-pixel black frame around four bands, top to bottom
    // a grey ramp from black to white, eight colour bars, groups of fine
    // vertical lines one to four pixels wide, and rows of text-like glyphs.
    static ScanPage testChart(int width, int height);

    // A binary PPM picture stretched to the requested size by nearest pixel,
    // so each source pixel keeps its exact colour. Empty when the file cannot
    // be read.
    static std::optional<ScanPage> picture(const QString& path, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::size_t bytesPerLine() const { return static_cast<std::size_t>(m_width) * 3; }
    std::size_t byteCount() const { return bytesPerLine() * static_cast<std::size_t>(m_height); }

    // Draws line `y` (0 at the top) into `destination`, bytesPerLine() bytes.
    void drawLine(int y, std::uint8_t* destination) const;

private:
    ScanPage(int width, int height, QImage picture);

    int m_width = 0;
    int m_height = 0;
    // Null for the test chart.
    QImage m_picture;
};

} // namespace tintovar::sample_driver
