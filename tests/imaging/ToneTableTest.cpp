/*
 * Tests BuildToneTable, which fills a 256-entry table from brightness, contrast, highlight, shadow
 * and gamma, and identityToneTable. A parameter table gives worked outputs at nine probe levels
 * for each setting. Other tests sweep all 256 levels for the identity, for a shadow above the
 * highlight, and for full contrast, and check that outputs never decrease over a grid of control
 * positions. The neutral settings are brightness 100, contrast 100, highlight 255, shadow 0 and
 * gamma 100.
 */
#include "imaging/ToneTable.h"

#include <gtest/gtest.h>

#include <array>

namespace tintovar::imaging {
namespace {

struct ToneCase {
    int brightness, contrast, highlight, shadow;
    float gamma;
    // Outputs for inputs 0, 1, 16, 64, 127, 128, 192, 254, 255.
    std::array<int, 9> expected;
};

// These probes cover both ends, the levels around mid-grey, and points on each side of it.
constexpr std::array<int, 9> probeLevels = {0, 1, 16, 64, 127, 128, 192, 254, 255};

void PrintTo(const ToneCase& tone, std::ostream* out)
{
    *out << '(' << tone.brightness << ", " << tone.contrast << ", " << tone.highlight << ", "
         << tone.shadow << ", " << tone.gamma << ')';
}

class ToneTableRows : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneTableRows, GiveTheWorkedEntries)
{
    const ToneCase& tone = GetParam();
    ToneTable table;
    table.fill(0xAA);  // nothing of a previous table may survive
    BuildToneTable(table, tone.brightness, tone.contrast, tone.highlight, tone.shadow, tone.gamma);
    for (std::size_t probe = 0; probe < probeLevels.size(); ++probe)
        EXPECT_EQ(table[probeLevels[probe]], tone.expected[probe]) << "input " << probeLevels[probe];
}

// Worked examples from the rows: brightness 0 lowers 255 to 128. With highlight 200 and shadow 50,
// input 64 gives (64 - 50) * 255 / 150 = 23.8, stored as 23. Gamma 200 acts as a square root: 64
// gives sqrt(64 / 255) * 255 = 127.7, stored as 128. Gamma 50 squares: 192 gives 192 * 192 / 255 =
// 144.6, stored as 145. So results round to the nearest level, gamma 0 sends everything to 0, and
// contrast 0 flattens every entry to 127 except 255, which becomes 128.
INSTANTIATE_TEST_SUITE_P(
    WorkedTable, ToneTableRows,
    testing::Values(
        ToneCase{100, 100, 255, 0, 100, {0, 1, 16, 64, 127, 128, 192, 254, 255}},
        ToneCase{150, 100, 255, 0, 100, {63, 64, 79, 127, 190, 191, 255, 255, 255}},
        ToneCase{0, 100, 255, 0, 100, {0, 0, 0, 0, 0, 1, 65, 127, 128}},
        ToneCase{100, 150, 255, 0, 100, {0, 0, 0, 1, 126, 128, 255, 255, 255}},
        ToneCase{100, 200, 255, 0, 100, {0, 0, 0, 0, 0, 255, 255, 255, 255}},
        ToneCase{100, 50, 255, 0, 100, {63, 63, 71, 95, 127, 127, 160, 191, 192}},
        ToneCase{100, 0, 255, 0, 100, {127, 127, 127, 127, 127, 127, 127, 127, 128}},
        ToneCase{100, 100, 200, 50, 100, {0, 0, 0, 23, 130, 132, 241, 255, 255}},
        ToneCase{100, 100, 50, 200, 100, {0, 0, 0, 0, 0, 0, 0, 255, 255}},
        ToneCase{100, 100, 0, 0, 100, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
        ToneCase{100, 100, 255, 0, 200, {0, 16, 64, 128, 180, 181, 221, 254, 255}},
        ToneCase{100, 100, 255, 0, 50, {0, 0, 1, 16, 63, 64, 145, 253, 255}},
        ToneCase{100, 100, 255, 0, 10, {0, 0, 0, 0, 0, 0, 15, 245, 255}},
        ToneCase{100, 100, 255, 0, 300, {0, 40, 101, 161, 202, 203, 232, 255, 255}},
        ToneCase{100, 100, 255, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        ToneCase{120, 140, 230, 20, 150, {54, 54, 54, 61, 184, 185, 255, 255, 255}},
        // Brightness 200 adds 127 to every entry, clamped.
        ToneCase{200, 100, 255, 0, 100, {127, 128, 143, 191, 254, 255, 255, 255, 255}},
        // Shadow equal to highlight: a threshold at that level.
        ToneCase{100, 100, 128, 128, 100, {0, 0, 0, 0, 0, 255, 255, 255, 255}},
        // Only the low 8 bits of highlight and shadow count.
        ToneCase{100, 100, 255 + 256, 256, 100, {0, 1, 16, 64, 127, 128, 192, 254, 255}}));

TEST(ToneTable, NeutralValuesGiveTheIdentityEverywhere)
{
    const ToneTable table = identityToneTable();
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(table[level], level);
}

TEST(ToneTable, ShadowAboveHighlightIsAHardThresholdAtTheShadow)
{
    ToneTable table;
    // With shadow 200 above highlight 50, every level below 200 goes to 0 and every other level to
    // 255.
    BuildToneTable(table, 100, 100, 50, 200, 100);
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(table[level], level < 200 ? 0 : 255) << "input " << level;
}

TEST(ToneTable, FullContrastSplitsAtMidGrey)
{
    ToneTable table;
    BuildToneTable(table, 100, 200, 255, 0, 100);
    // The split falls between 127 and 128, matching the contrast-200 row of the table.
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(table[level], level <= 127 ? 0 : 255) << "input " << level;
}

TEST(ToneTable, EveryControlPositionStaysMonotonic)
{
    // A tone table never inverts the picture, whatever the controls say.
    for (int brightness = 0; brightness <= 200; brightness += 25)
        for (int contrast = 0; contrast <= 200; contrast += 25)
            for (int gamma = 10; gamma <= 300; gamma += 70) {
                ToneTable table;
                // Highlight and shadow are fixed at 230 and 20 while the other three controls step
                // through their ranges.
                BuildToneTable(table, brightness, contrast, 230, 20, static_cast<float>(gamma));
                // Each entry must be no lower than the one before it.
                for (int level = 1; level < 256; ++level)
                    ASSERT_LE(table[level - 1], table[level])
                        << brightness << ' ' << contrast << ' ' << gamma << " at " << level;
            }
}

} // namespace
} // namespace tintovar::imaging
