#include "imaging/ToneTable.h"

#include <algorithm>
#include <cmath>

namespace tintovar::imaging {

namespace {

// Levels from `low` map linearly onto 0..255 up to `high`; below `low` is
// black and from the larger of the two ends on is white. With low >= high the
// table is a hard threshold at `low`.
void fillLevelRamp(ToneTable& table, int low, int high)
{
    for (int level = 0; level < 256; ++level) {
        if (level < low)
            table[level] = 0;
        else if (level < high)
            table[level] = static_cast<std::uint8_t>((level - low) * 255 / (high - low));
        else
            table[level] = 255;
    }
}

// Maps 0..255 onto the band -c .. 255 + c around mid-grey (c < 0).
void reduceContrast(ToneTable& table, int c)
{
    ToneTable band;
    for (int level = 0; level < 256; ++level)
        band[level] = static_cast<std::uint8_t>(level * (255 + 2 * c) / 255 - c);
    for (std::uint8_t& entry : table)
        entry = band[entry];
}

void addBrightness(ToneTable& table, int offset)
{
    for (std::uint8_t& entry : table)
        entry = static_cast<std::uint8_t>(std::clamp(entry + offset, 0, 255));
}

// The single-precision roundings are part of the result: they decide the
// last entry of some tables.
void applyGamma(ToneTable& table, float gamma)
{
    if (gamma == 0.0f) {
        table.fill(0);
        return;
    }
    const float exponent = static_cast<float>(100.0 / gamma);
    for (std::uint8_t& entry : table) {
        const float level = static_cast<float>(entry / 255.0);
        const float curved = static_cast<float>(std::pow(static_cast<double>(level), exponent));
        entry = static_cast<std::uint8_t>(static_cast<double>(curved) * 255.0 + 0.5);
    }
}

} // namespace

void BuildToneTable(ToneTable& table, int brightness, int contrast, int highlight, int shadow,
                    float gamma)
{
    const int brightnessOffset = (brightness - 100) * 127 / 100;
    const int c = (contrast - 100) * 127 / 100;
    const int high = highlight & 0xFF;
    const int low = shadow & 0xFF;

    // Raised contrast pulls both ends of the ramp in; lowered contrast
    // squeezes the finished ramp afterwards.
    if (c >= 0) {
        const int pull = (high - low) * c / 255;
        fillLevelRamp(table, low + pull, high - pull);
    } else {
        fillLevelRamp(table, low, high);
        reduceContrast(table, c);
    }
    if (brightnessOffset != 0)
        addBrightness(table, brightnessOffset);
    applyGamma(table, gamma);
}

ToneTable identityToneTable()
{
    ToneTable table;
    BuildToneTable(table, 100, 100, 255, 0, 100.0f);
    return table;
}

} // namespace tintovar::imaging
