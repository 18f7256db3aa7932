/*
 * Tests the sample driver through DriverLink. Settings written into its folder decide what it
 * reports, which calls fail and which page it delivers, and its call log records each call's
 * arguments. The SampleDriver fixture loads and initialises a fresh copy through start(). scan()
 * sends a parameter record, starts the scan and reads whole lines into a ScannedPage until the
 * driver returns 0 or the line limit is reached. The cases cover the chart drawn at several sizes,
 * a stretched PPM page, gamma tables, injected failures, resolution limits and the checks the
 * driver makes before each step.
 */
#include "SampleDriverFolder.h"

#include "scanner/DriverLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace tintovar::scanner {
namespace {

using test::callNames;
using test::callsNamed;
using test::DriverCall;
using test::SampleDriverFolder;

using Pixel = std::array<int, 3>;

constexpr Pixel kBlack{0, 0, 0};
constexpr Pixel kWhite{255, 255, 255};

// 24 bits per pixel, three bytes each, is the depth every scan here uses; 8 is shown to be refused
// below.
ScanParameterRecord pageParameters(uint16_t pixelsPerLine, uint16_t lines, uint16_t resolution = 100)
{
    ScanParameterRecord parameters;
    parameters.setPixelsPerLine(pixelsPerLine);
    parameters.setLines(lines);
    parameters.setBitsPerPixel(24);
    parameters.setXResolution(resolution);
    parameters.setYResolution(resolution);
    return parameters;
}

// The lines a scan delivered, read the way the program reads them: one
// ReadScan of a whole line at a time until the driver refuses one.
struct ScannedPage {
    int width = 0;
    int linesRead = 0;
    std::vector<uint8_t> bytes;

    Pixel pixel(int x, int y) const
    {
        // Pixels are packed three bytes each, row after row with no padding, so (x, y) starts at
        // (y * width + x) * 3; for example x 2, y 1 in a 40-wide page is byte 126.
        const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                                    + static_cast<std::size_t>(x)) * 3;
        return {bytes[offset], bytes[offset + 1], bytes[offset + 2]};
    }
};

// A sample driver, loaded and initialised through the link.
class SampleDriver : public ::testing::Test {
protected:
    void start(const QByteArray& settings)
    {
        // emplace replaces any earlier folder, so a test may call start again after
        // TerminateAndFree to get a fresh driver copy.
        m_folder.emplace(settings);
        ASSERT_TRUE(m_link.LoadDriver(m_folder->driverPath())) << m_link.errorText().toStdString();
        ASSERT_TRUE(m_link.InitDriver()) << m_link.errorText().toStdString();
    }

    // Reads up to `maximumLines` lines of the page; stops at the first refusal.
    ScannedPage scan(ScanParameterRecord parameters, int maximumLines)
    {
        ScannedPage page;
        page.width = parameters.pixelsPerLine();
        const std::size_t lineBytes = static_cast<std::size_t>(page.width) * 3;
        // The buffer is sized for maximumLines up front, so a page that ends sooner leaves zeros
        // after linesRead.
        page.bytes.resize(lineBytes * static_cast<std::size_t>(maximumLines));
        EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetScanParameter, parameters.data()), 1);
        EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnStartScan), 1);
        uint8_t flag = 0;
        // A 0 from ReadScan ends the loop, which is how the end of the page shows when more lines
        // are asked for than it has.
        while (page.linesRead < maximumLines
               && m_link.call(&DriverEntryPoints::m_pfnReadScan, &flag,
                              page.bytes.data() + lineBytes * static_cast<std::size_t>(page.linesRead),
                              static_cast<uint32_t>(lineBytes))
                      != 0) {
            ++page.linesRead;
        }
        return page;
    }

    QList<DriverCall> calls() const { return m_folder->calls(); }

    std::optional<SampleDriverFolder> m_folder;
    DriverLink m_link;
};

TEST_F(SampleDriver, RecordsTheScanParameterRecordAndGammaTablesByteForByte)
{
    start({});
    ScanParameterRecord parameters = pageParameters(824, 1169);
    // Bytes from 15 on get a varying pattern, so the logged record proves every byte reached the
    // driver unchanged, not only the named fields.
    for (std::size_t offset = 15; offset < ScanParameterRecord::size; ++offset)
        parameters.setByte(offset, static_cast<uint8_t>(offset * 7 + 3));
    // Any bytes but a resolution, which the scanner checks.
    parameters.setXResolution(100);
    parameters.setYResolution(300);
    std::array<uint8_t, 256> table{};
    // iota over reverse iterators fills the table from 255 down to 0, so it differs from the
    // identity at every entry but the middle.
    std::iota(table.rbegin(), table.rend(), uint8_t{0});

    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetScanParameter, parameters.data()), 1);
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetGammaTable, table.data(), 2, 256), 1);

    const QList<DriverCall> records = callsNamed(calls(), QStringLiteral("SetScanParameter"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].bytes(QStringLiteral("record")),
              QByteArray(reinterpret_cast<const char*>(parameters.data()), ScanParameterRecord::size));
    const QList<DriverCall> tables = callsNamed(calls(), QStringLiteral("SetGammaTable"));
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].number(QStringLiteral("channel")), 2);
    EXPECT_EQ(tables[0].number(QStringLiteral("length")), 256);
    EXPECT_EQ(tables[0].bytes(QStringLiteral("table")),
              QByteArray(reinterpret_cast<const char*>(table.data()), 256));
}

TEST_F(SampleDriver, AnswersFromItsSettingsOneValuePerCall)
{
    // Each value in a list answers one call in turn; once the list runs out, the last value keeps
    // coming back, as the six lamp and three paper reads show.
    start("LampStatus=0,2,3,1\n"
          "FeederPaper=1,0\n"
          "OperationFlag=1\n");

    std::vector<int> lamp;
    std::vector<int> paper;
    for (int call = 0; call < 6; ++call) {
        uint8_t status = 99;
        EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnGetLightStatus, &status), 1);
        lamp.push_back(status);
        if (call < 3) {
            uint8_t present = 99;
            EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnGetADFStatus, &present), 1);
            paper.push_back(present);
        }
    }
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnLampOn), 1);
    uint8_t flag = 0;
    // The four numbers are logged under their own names, and OperationFlag=1 is what the out flag
    // receives.
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnGeneralOperation, 1, 21, 6, 1, &flag), 1);

    EXPECT_EQ(lamp, (std::vector<int>{0, 2, 3, 1, 1, 1}));
    EXPECT_EQ(paper, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(callsNamed(calls(), QStringLiteral("LampOn")).size(), 1);
    const QList<DriverCall> operations = callsNamed(calls(), QStringLiteral("GeneralOperation"));
    ASSERT_EQ(operations.size(), 1);
    EXPECT_EQ(operations[0].number(QStringLiteral("operation")), 1);
    EXPECT_EQ(operations[0].number(QStringLiteral("request")), 21);
    EXPECT_EQ(operations[0].number(QStringLiteral("parameter")), 6);
    EXPECT_EQ(operations[0].number(QStringLiteral("option")), 1);
}

TEST_F(SampleDriver, ReportsTheConfiguredScannerStatus)
{
    start("StatusAddress=3\n"
          "StatusType=0x11\n"
          "StatusScanMode=2\n"
          "StatusErrorCode=-5\n");
    uint8_t address = 0;
    uint8_t type = 0;
    uint8_t scanMode = 0;
    int32_t errorCode = 0;

    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnGetScannerStatusEx, &address, &type, &scanMode,
                          &errorCode),
              1);

    EXPECT_EQ(address, 3);
    EXPECT_EQ(type, 0x11);
    EXPECT_EQ(scanMode, 2);
    EXPECT_EQ(errorCode, -5);
}

class SampleDriverChart : public SampleDriver,
                          public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SampleDriverChart, DrawsTheWholeChartAtTheRequestedGeometry)
{
    const auto [width, height] = GetParam();
    start({});

    // One line more than the page is asked for, so the loop ends on the driver's refusal and
    // proves there is no extra line.
    const ScannedPage page = scan(pageParameters(static_cast<uint16_t>(width), static_cast<uint16_t>(height)),
                                  height + 1);

    // Every line is there and not one more.
    ASSERT_EQ(page.linesRead, height);
    EXPECT_EQ(callsNamed(calls(), QStringLiteral("ReadScan")).last().result(), 0);
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnStopScan), 1);

    // The frame runs along all four edges.
    for (int x = 0; x < width; ++x) {
        EXPECT_EQ(page.pixel(x, 0), kBlack) << "x " << x;
        EXPECT_EQ(page.pixel(x, height - 1), kBlack) << "x " << x;
    }
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(page.pixel(0, y), kBlack) << "y " << y;
        EXPECT_EQ(page.pixel(width - 1, y), kBlack) << "y " << y;
    }

    // Grey ramp in the top quarter, from black to white inside the frame, never darker to the right.
    const int rampLine = height / 8;
    EXPECT_EQ(page.pixel(1, rampLine), kBlack);
    EXPECT_EQ(page.pixel(width - 2, rampLine), kWhite);
    // Pixels 1 and width - 2 are the ramp's ends inside the frame, so the monotonic check runs
    // from 2 up to width - 2.
    for (int x = 2; x < width - 1; ++x) {
        const Pixel pixel = page.pixel(x, rampLine);
        EXPECT_EQ(pixel[0], pixel[1]);
        EXPECT_EQ(pixel[1], pixel[2]);
        EXPECT_GE(pixel[0], page.pixel(x - 1, rampLine)[0]);
    }

    // Colour bars in the second quarter: the middle of each eighth of the width.
    const int barLine = height * 3 / 8;
    const std::array<Pixel, 8> bars{{{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                     {255, 0, 255}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}}};
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_EQ(page.pixel(width * bar / 8 + width / 16, barLine), bars[static_cast<std::size_t>(bar)])
            << "bar " << bar;

    // Fine lines in the third quarter: single black and white pixels alternate at the left.
    const int finesLine = height * 5 / 8;
    // Neighbours differ and pixels two apart match, so the pattern alternates with period two from
    // x 2.
    EXPECT_NE(page.pixel(2, finesLine), page.pixel(3, finesLine));
    EXPECT_EQ(page.pixel(2, finesLine), page.pixel(4, finesLine));

    // Text-like detail in the bottom quarter: both ink and paper.
    int ink = 0;
    int paper = 0;
    // Starts one line below the quarter boundary and stops before the frame's bottom line.
    for (int y = height * 3 / 4 + 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const Pixel pixel = page.pixel(x, y);
            // Only exactly (32, 32, 32) counts as ink; other greys count as neither ink nor paper.
            ink += pixel == Pixel{32, 32, 32};
            paper += pixel == kWhite;
        }
    }
    EXPECT_GT(ink, 0);
    EXPECT_GT(paper, ink);
}

INSTANTIATE_TEST_SUITE_P(Geometries, SampleDriverChart,
                         ::testing::Values(std::pair{200, 120}, std::pair{824, 1169}, std::pair{37, 40}));

TEST_F(SampleDriver, StretchesAPpmPageToTheRequestedGeometry)
{
    start("Page=page.ppm\n");
    // Red, green / blue, white.
    QByteArray picture("P6\n2 2\n255\n");
    picture.append("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    test::writeFile(m_folder->filePath(QStringLiteral("page.ppm")), picture);

    // Stretched to 8 by 6, each source pixel covers a 4 by 3 block, so x < 4 and y < 3 pick the
    // colour below.
    const ScannedPage page = scan(pageParameters(8, 6), 6);

    ASSERT_EQ(page.linesRead, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Pixel expected = y < 3 ? (x < 4 ? Pixel{255, 0, 0} : Pixel{0, 255, 0})
                                         : (x < 4 ? Pixel{0, 0, 255} : kWhite);
            EXPECT_EQ(page.pixel(x, y), expected) << "x " << x << " y " << y;
        }
    }
}

TEST_F(SampleDriver, AnUnreadablePageFailsStartScan)
{
    start("Page=missing.ppm\n");
    ScanParameterRecord parameters = pageParameters(8, 6);
    ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetScanParameter, parameters.data()), 1);

    // The missing page file fails StartScan, not SetScanParameter, which was accepted just above.
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnStartScan), 0);
}

TEST_F(SampleDriver, ReadScanFailsFromTheConfiguredLine)
{
    start("Fail=ReadScan\nFailAtLine=5\n");

    const ScannedPage page = scan(pageParameters(40, 20), 20);

    EXPECT_EQ(page.linesRead, 5);
    const QList<DriverCall> reads = callsNamed(calls(), QStringLiteral("ReadScan"));
    ASSERT_EQ(reads.size(), 6);
    EXPECT_EQ(reads.last().number(QStringLiteral("line")), 5);
    // A 40-pixel line is 40 * 3 = 120 bytes.
    EXPECT_EQ(reads.last().number(QStringLiteral("bytes")), 120);
    EXPECT_EQ(reads.last().result(), 0);
}

TEST_F(SampleDriver, AppliesTheGammaTablesToTheirChannels)
{
    start({});
    std::array<uint8_t, 256> inverted{};
    std::iota(inverted.rbegin(), inverted.rend(), uint8_t{0});
    // The black frame pixel at (0, 0) comes out as (255, 0, 0), which shows that channel 1 acts on
    // red alone.
    ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetGammaTable, inverted.data(), 1, 256), 1);

    const ScannedPage page = scan(pageParameters(16, 8), 8);

    ASSERT_EQ(page.linesRead, 8);
    EXPECT_EQ(page.pixel(0, 0), (Pixel{255, 0, 0}));
}

TEST_F(SampleDriver, RefusesWhatARealScannerWouldRefuse)
{
    SampleDriverFolder folder;
    ASSERT_TRUE(m_link.LoadDriver(folder.driverPath()));
    uint8_t status = 0;
    // A bare folder is loaded without start(), so GetLightStatus can be called before
    // initialisation and must fail.
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnGetLightStatus, &status), 0) << "before InitializeDriver";

    ASSERT_TRUE(m_link.InitDriver());
    ScanParameterRecord eightBit = pageParameters(16, 8);
    eightBit.setBitsPerPixel(8);
    // 8 bits per pixel is refused, which leaves no accepted parameters for the StartScan that
    // follows.
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetScanParameter, eightBit.data()), 0);
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnStartScan), 0) << "without accepted parameters";
    std::array<uint8_t, 48> line{};
    uint8_t flag = 0;
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnReadScan, &flag, line.data(), uint32_t{48}), 0)
        << "before StartScan";
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnStopScan), 0) << "without a scan";
}

struct ResolutionCase {
    int across;
    int down;
    bool accepted;
};

TEST_F(SampleDriver, AcceptsEveryResolutionInItsRangeAndNoOther)
{
    start("MinResolution=75\nMaxResolution=1200\n");
    // Both ends of the range are allowed and each axis is checked on its own: 300 by 1201 fails on
    // the vertical, 74 by 300 on the horizontal; 333 shows that values between the common ones
    // pass.
    const std::array cases{
        ResolutionCase{75, 75, true},     ResolutionCase{100, 100, true},  ResolutionCase{150, 150, true},
        ResolutionCase{300, 300, true},   ResolutionCase{333, 333, true},  ResolutionCase{600, 600, true},
        ResolutionCase{1200, 1200, true}, ResolutionCase{300, 600, true},  ResolutionCase{74, 74, false},
        ResolutionCase{1201, 1201, false}, ResolutionCase{300, 1201, false}, ResolutionCase{74, 300, false},
        ResolutionCase{0, 0, false},
    };
    for (const ResolutionCase& resolution : cases) {
        ScanParameterRecord parameters = pageParameters(16, 8);
        parameters.setXResolution(static_cast<uint16_t>(resolution.across));
        parameters.setYResolution(static_cast<uint16_t>(resolution.down));
        EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetScanParameter, parameters.data()),
                  resolution.accepted ? 1 : 0)
            << resolution.across << " by " << resolution.down << " dpi";
    }
}

TEST_F(SampleDriver, ScansALetterPageAtItsHighestResolution)
{
    start({});
    // 8.5 by 11 inches at 1200 dpi.
    const ScannedPage page = scan(pageParameters(10200, 13200, 1200), 2);

    ASSERT_EQ(page.linesRead, 2);
    for (int x = 0; x < 10200; x += 1000)
        EXPECT_EQ(page.pixel(x, 0), kBlack) << "frame at x " << x;
    EXPECT_EQ(page.pixel(1, 1), kBlack) << "the grey ramp starts black";
    // 10198 is width - 2, the last pixel inside the frame.
    EXPECT_EQ(page.pixel(10198, 1), kWhite) << "and ends white";
}

// A driver hands out bytes, not lines: reads of any size follow one another
// through the page.
TEST_F(SampleDriver, ReadsOfAnySizeMakeTheSamePage)
{
    start({});
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    const ScannedPage byLines = scan(pageParameters(kWidth, kHeight), kHeight);
    ASSERT_EQ(byLines.linesRead, kHeight);
    ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnStopScan), 1);

    // With 120 bytes per line, pieces of 1 and 7 split pixels and lines, 180 matches no line
    // length and 1000 spans several lines; the last piece is cut to what remains.
    for (const uint32_t pieceSize : {1u, 7u, 180u, 1000u}) {
        ScanParameterRecord parameters = pageParameters(kWidth, kHeight);
        ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetScanParameter, parameters.data()), 1);
        ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnStartScan), 1);
        std::vector<uint8_t> bytes(byLines.bytes.size());
        uint8_t flag = 0;
        for (std::size_t position = 0; position < bytes.size(); position += pieceSize) {
            const auto count = static_cast<uint32_t>(std::min<std::size_t>(pieceSize, bytes.size() - position));
            ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnReadScan, &flag, bytes.data() + position, count), 1)
                << "pieces of " << pieceSize << " at byte " << position;
        }
        EXPECT_EQ(bytes, byLines.bytes) << "pieces of " << pieceSize;
        // Once every byte of the page has been read, even a one-byte read is refused.
        EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnReadScan, &flag, bytes.data(), 1u), 0) << "past the end";
        ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnStopScan), 1);
    }
}

TEST_F(SampleDriver, GammaTablesSentDuringAScanCountFromTheNextScan)
{
    start({});
    ScanParameterRecord parameters = pageParameters(16, 8);
    ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetScanParameter, parameters.data()), 1);
    ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnStartScan), 1);
    std::array<uint8_t, 256> allWhite{};
    allWhite.fill(255);
    // Tables sent after StartScan must not change the scan already under way.
    for (int32_t channel = 1; channel <= 3; ++channel)
        ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetGammaTable, allWhite.data(), channel, 256), 1);
    std::array<uint8_t, 48> line{};
    uint8_t flag = 0;
    ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnReadScan, &flag, line.data(), uint32_t{48}), 1);
    // line[0] is the red byte of the black frame pixel at (0, 0); the all-white tables would have
    // made it 255.
    EXPECT_EQ(line[0], 0) << "the frame keeps the tables the scan started with";
    ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnStopScan), 1);

    const ScannedPage next = scan(pageParameters(16, 8), 1);
    ASSERT_EQ(next.linesRead, 1);
    EXPECT_EQ(next.pixel(0, 0), kWhite);
}

TEST_F(SampleDriver, FailsTheConfiguredEntryPoint)
{
    // Fail takes a comma-separated list; entry points not named, such as EndScanJob, still
    // succeed.
    start("Fail=StartScanJob, StartScan\n");
    ScanParameterRecord parameters = pageParameters(16, 8);
    ASSERT_EQ(m_link.call(&DriverEntryPoints::m_pfnSetScanParameter, parameters.data()), 1);

    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnStartScanJob), 0);
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnStartScan), 0);
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnStartScan), 0) << "every call fails";
    EXPECT_EQ(m_link.call(&DriverEntryPoints::m_pfnEndScanJob), 1);
}

TEST_F(SampleDriver, FailsOnlyTheConfiguredCalls)
{
    struct Case {
        const char* settings;
        std::array<int32_t, 5> results;  // of five calls of LampOn
    };
    // FailCalls alone counts from the first call; FailFromCall starts at the given call, counted
    // from 1, and fails every later call unless FailCalls limits it, as the third case does with
    // calls 3 and 4.
    const Case cases[] = {
        {"Fail=LampOn\nFailCalls=1\n", {0, 1, 1, 1, 1}},
        {"Fail=LampOn\nFailFromCall=2\n", {1, 0, 0, 0, 0}},
        {"Fail=LampOn\nFailFromCall=3\nFailCalls=2\n", {1, 1, 0, 0, 1}},
    };
    for (const Case& failing : cases) {
        SCOPED_TRACE(failing.settings);
        start(failing.settings);
        std::array<int32_t, 5> results{};
        for (int32_t& result : results)
            result = m_link.call(&DriverEntryPoints::m_pfnLampOn);
        EXPECT_EQ(results, failing.results);
        // Unloading here lets the next start() load a fresh copy whose call counts begin again.
        m_link.TerminateAndFree();
    }
}

TEST_F(SampleDriver, ReadsItsSettingsAfreshForTheNextSession)
{
    start("MaxWidth=2000\n");
    // The driver is unloaded before its settings change, so 2400 can only come from the settings
    // being read again in the new session.
    m_link.TerminateAndFree();
    m_folder->writeSettings("MaxWidth=2400\n");

    ASSERT_TRUE(m_link.LoadDriver(m_folder->driverPath()));
    ASSERT_TRUE(m_link.InitDriver());

    EXPECT_EQ(m_link.abilityEx().maxWidth(), 2400);
    // Two InitializeDriver entries in one log show the log file is added to across sessions rather
    // than rewritten.
    EXPECT_EQ(callNames(calls()).count(QStringLiteral("InitializeDriver")), 2);
}

} // namespace
} // namespace tintovar::scanner
