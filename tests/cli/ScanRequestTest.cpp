/*
 * Checks prepareScanRecord, which turns a window in 1/300-inch units, a resolution and a source
 * choice into the ScanParameterRecord passed to the driver. Each fixture test first calls start,
 * which writes a sample driver folder from settings text, then loads and initialises that driver;
 * record reads the driver's abilities, so it works only after start. Separate tests cover which
 * sources the ability flags offer and the unit helpers.
 */
#include "scanner/ScanRequest.h"

#include "scanner/PreviewScan.h"

#include "SampleDriverFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace tintovar::scanner {
namespace {

class ScanRequest : public ::testing::Test {
protected:
    // emplace replaces any earlier folder, so a test may call start again after freeing the
    // driver.
    void start(const QByteArray& settings)
    {
        m_folder.emplace(settings);
        ASSERT_TRUE(m_driver.LoadDriver(m_folder->driverPath())) << m_driver.errorText().toStdString();
        ASSERT_TRUE(m_driver.InitDriver()) << m_driver.errorText().toStdString();
    }

    ScanParameterRecord record(const ScanWindow& window, int resolution, bool useFeeder) const
    {
        return prepareScanRecord(window, resolution, m_driver.abilityEx(), useFeeder, m_driver);
    }

    // Declared before m_driver, so it is destroyed after it and the driver's files outlive the
    // driver.
    std::optional<test::SampleDriverFolder> m_folder;
    DriverLink m_driver;
};

// The preview is the case of its own A4 page at 100 dpi, to the byte.
TEST_F(ScanRequest, ThePreviewRecordIsTheRecordOfItsPageAt100Dpi)
{
    start("SourceFlags=0xA0\nPixelAlign=8\nMaxWidth=2550\nModeFlags=0x20\n");
    for (const bool useFeeder : {false, true}) {
        const ScanParameterRecord preview =
            PrepareScanParameters(ComputeScanArea(), m_driver.abilityEx(), useFeeder, m_driver);
        EXPECT_EQ(record({2478, 3507}, 100, useFeeder).bytes(), preview.bytes()) << "feeder " << useFeeder;
    }
}

struct RecordCase {
    ScanWindow window;
    int resolution;
    int pixelsPerLine;
    int lines;
};

// Pixels per line are width × resolution / 300, then cut down to a multiple of PixelAlign=16. For
// example, 2480 at 150 gives 1240, cut to 1232, and 100 at 75 gives 25, cut to 16. Lines are not
// aligned (3508 at 150 gives 1754). Without the feeder the record is flatbed with left edge 0.
TEST_F(ScanRequest, AnyAreaAtAnyResolutionInWholeAlignedPixels)
{
    start("PixelAlign=16\n");
    const RecordCase cases[] = {
        {{2480, 3508}, 150, 1232, 1754},  // 1240 pixels, cut to a multiple of 16
        {{2480, 3508}, 300, 2480, 3508},
        {{2480, 3508}, 600, 4960, 7016},
        {{2550, 3300}, 1200, 10192, 13200},
        {{1181, 591}, 300, 1168, 591},
        {{100, 100}, 75, 16, 25},
    };
    for (const RecordCase& recordCase : cases) {
        const ScanParameterRecord made = record(recordCase.window, recordCase.resolution, false);
        const std::string name = std::to_string(recordCase.window.width) + " x "
                                 + std::to_string(recordCase.window.length) + " at "
                                 + std::to_string(recordCase.resolution);
        EXPECT_EQ(made.width(), recordCase.window.width) << name;
        EXPECT_EQ(made.length(), recordCase.window.length) << name;
        EXPECT_EQ(made.pixelsPerLine(), recordCase.pixelsPerLine) << name;
        EXPECT_EQ(made.lines(), recordCase.lines) << name;
        EXPECT_EQ(made.xResolution(), recordCase.resolution) << name;
        EXPECT_EQ(made.yResolution(), recordCase.resolution) << name;
        EXPECT_EQ(made.bitsPerPixel(), 24) << name;
        EXPECT_EQ(made.left(), 0) << name;
        EXPECT_EQ(made.source(), ScanParameterRecord::kSourceFlatbed) << name;
    }
}

// With MaxWidth=2550, an A4 page from the feeder starts at (2550 − 2480) / 2 = 35, while Letter
// fills the width and starts at 0. After OperationFlag=1 the left edge stays 0. The driver is
// freed first so the second start loads it afresh.
TEST_F(ScanRequest, FeederPagesAreCentredUnlessTheDriverCentresThem)
{
    start("SourceFlags=0xA0\nMaxWidth=2550\n");
    const ScanParameterRecord a4 = record({2480, 3508}, 300, true);
    EXPECT_EQ(a4.source(), ScanParameterRecord::kSourceFeeder);
    EXPECT_EQ(a4.left(), 35);
    EXPECT_EQ(record({2550, 3300}, 300, true).left(), 0);

    m_driver.TerminateAndFree();
    start("SourceFlags=0xA0\nMaxWidth=2550\nOperationFlag=1\n");
    EXPECT_EQ(record({2480, 3508}, 300, true).left(), 0);
}

struct SourceCase {
    std::uint16_t flags;
    bool flatbed;
    bool feeder;
};

// Expected answers for each SourceFlags value, as the table states them: 0x80 gives the flatbed
// only, 0xA0 and 0x20 give both sources, and 0x00 gives the feeder only.
TEST(ScanSources, FollowTheSourceFlagsAsTheSourceChoiceReadsThem)
{
    const SourceCase cases[] = {{0x80, true, false}, {0xA0, true, true}, {0x20, true, true}, {0x00, false, true}};
    for (const SourceCase& source : cases) {
        ScannerAbilityExRecord ability;
        ability.setSourceFlags(source.flags);
        EXPECT_EQ(offersFlatbed(ability), source.flatbed) << source.flags;
        EXPECT_EQ(offersFeeder(ability), source.feeder) << source.flags;
    }
}

// 210 mm → 2480.3 → 2480 and 297 mm → 3507.9 → 3508. pixelsAt(65535, 65535) multiplies to
// 4,294,836,225, beyond a 32-bit int. Dividing by 300 gives 14316120.75, and the expected 14316120
// shows the fraction is dropped.
TEST(RecordUnits, MillimetresRoundToTheNearestThreeHundredthInch)
{
    EXPECT_EQ(recordUnitsFromMillimetres(210.0), 2480);
    EXPECT_EQ(recordUnitsFromMillimetres(297.0), 3508);
    EXPECT_EQ(recordUnitsFromMillimetres(25.4), 300);
    EXPECT_EQ(pixelsAt(2480, 150), 1240);
    EXPECT_EQ(pixelsAt(65535, 65535), 14316120);
}

} // namespace
} // namespace tintovar::scanner
