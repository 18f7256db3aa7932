#include "SaneScannerFolder.h"
#include "ScanImage.h"

#include "colour/ColourLink.h"
#include "scanner/DriverLink.h"
#include "scanner/PreviewScan.h"

#include <sane/sane.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace tintovar::scanner {
namespace {

using test::DriverCall;
using test::SaneScannerFolder;

// The preview page the program asks for: 824 pixels of 3 bytes on 1169 lines.
constexpr int kPreviewPixels = 824;
constexpr int kPreviewLines = 1169;
constexpr int kPreviewLineBytes = kPreviewPixels * 3;

// SANE's test device covers 200 by 200 mm: at 100 dpi, 787 pixels and lines.
constexpr int kDevicePixelsAt100Dpi = 787;
// 200 mm in 1/300 inch.
constexpr int kDeviceWidthInRecordUnits = 2362;

const QString kDevice = QStringLiteral("test:0");

// What the bridge sets for every preview, as scanimage takes it: colour at 8
// bits, 100 dpi, the device's whole area (the A4 page asked for is larger).
const QStringList kPreviewArguments{
    QStringLiteral("--mode"), QStringLiteral("Color"), QStringLiteral("--depth"), QStringLiteral("8"),
    QStringLiteral("--resolution"), QStringLiteral("100"), QStringLiteral("-l"), QStringLiteral("0"),
    QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-x"), QStringLiteral("200"),
    QStringLiteral("-y"), QStringLiteral("200"),
};

struct PreviewScan {
    ScanResult result = ScanReadFailed;
    ScanParameterRecord record;
    ImageGeometry geometry;
    PageBuffer page;
};

// The page the program should get from `reference`: its lines and pixels as
// far as the preview reaches, white everywhere else.
QByteArray expectedPreview(const test::ReferencePage& reference)
{
    QByteArray page(qsizetype(kPreviewLines) * kPreviewLineBytes, char(0xFF));
    const int lines = std::min(reference.height, kPreviewLines);
    const int lineBytes = std::min(reference.width, kPreviewPixels) * 3;
    for (int line = 0; line < lines; ++line)
        std::copy_n(reference.line(line), lineBytes, page.data() + qsizetype(line) * kPreviewLineBytes);
    return page;
}

// Where two pages first differ, as "line L, byte B: got X, expected Y"; empty
// when they are equal.
std::string firstDifference(const PageBuffer& actual, const QByteArray& expected)
{
    if (actual.size() != std::size_t(expected.size()))
        return "page of " + std::to_string(actual.size()) + " bytes, expected " + std::to_string(expected.size());
    for (std::size_t index = 0; index < actual.size(); ++index) {
        const auto got = actual.data()[index];
        const auto wanted = static_cast<std::uint8_t>(expected[qsizetype(index)]);
        if (got != wanted)
            return "line " + std::to_string(index / kPreviewLineBytes) + ", byte "
                   + std::to_string(index % kPreviewLineBytes) + ": got " + std::to_string(got) + ", expected "
                   + std::to_string(wanted);
    }
    return {};
}

class SaneDriverTest : public ::testing::Test {
protected:
    SaneDriverTest() { test::useProjectSaneConfiguration(); }
    ~SaneDriverTest() override { m_driver.TerminateAndFree(); }

    // Lays out the scanner folder and loads its driver; false when the
    // driver does not initialise.
    bool open(const QByteArray& options, const QByteArray& sane = {})
    {
        m_folder.emplace(options, sane);
        if (!m_driver.LoadDriver(m_folder->driverPath())) {
            ADD_FAILURE() << "cannot load the driver: " << m_driver.errorText().toStdString();
            return false;
        }
        return m_driver.InitDriver();
    }

    // One preview page through the program's own scan sequence.
    PreviewScan scanPreview(bool useFeeder)
    {
        PreviewScan scan;
        scan.record = PrepareScanParameters(ComputeScanArea(), m_driver.abilityEx(), useFeeder, m_driver);
        scan.geometry = CopyScanGeometry(scan.record);
        scan.page = PageBuffer::allocate(pageBytes(scan.geometry));
        scan.result = RunScan(m_driver, m_colour, scan.record, scan.geometry, scan.page.bytes());
        return scan;
    }

    std::optional<SaneScannerFolder> m_folder;
    DriverLink m_driver;
    colour::ColourLink m_colour;  // not loaded: the scan's colour calls do nothing
};

// --- The page -------------------------------------------------------------

struct PageCase {
    const char* name;
    QByteArray options;             // [Options] of sane-driver.conf
    QStringList scanimageArguments;  // the same settings for scanimage
};

std::ostream& operator<<(std::ostream& stream, const PageCase& pageCase)
{
    return stream << pageCase.name;
}

class SaneDriverPageTest : public SaneDriverTest, public ::testing::WithParamInterface<PageCase> {};

// The lines the device covers are what scanimage gets for the same area,
// resolution and picture, cut to the page asked for; the rest is white.
TEST_P(SaneDriverPageTest, PreviewIsTheDevicePagePaddedWithWhite)
{
    if (test::scanimagePath().isEmpty())
        GTEST_SKIP() << "scanimage (Debian package sane-utils) is not installed";
    const PageCase& pageCase = GetParam();
    ASSERT_TRUE(open(pageCase.options));

    const PreviewScan scan = scanPreview(false);
    ASSERT_EQ(scan.result, ScanPageRead);
    EXPECT_EQ(scan.geometry, (ImageGeometry{kPreviewPixels, kPreviewLines, kPreviewLineBytes}));

    QString failure;
    const std::optional<test::ReferencePage> reference =
        test::scanWithScanimage(kDevice, kPreviewArguments + pageCase.scanimageArguments, failure);
    ASSERT_TRUE(reference) << failure.toStdString();
    EXPECT_EQ(firstDifference(scan.page, expectedPreview(*reference)), "");
}

INSTANTIATE_TEST_SUITE_P(
    SanePictures, SaneDriverPageTest,
    ::testing::Values(
        PageCase{"ColourPattern", "test-picture=Color pattern\n",
                 {QStringLiteral("--test-picture"), QStringLiteral("Color pattern")}},
        PageCase{"Grid", "test-picture=Grid\n", {QStringLiteral("--test-picture"), QStringLiteral("Grid")}},
        // Grey and line-art frames become grey colour pixels.
        PageCase{"Grey", "test-picture=Color pattern\nmode=Gray\n",
                 {QStringLiteral("--test-picture"), QStringLiteral("Color pattern"), QStringLiteral("--mode"),
                  QStringLiteral("Gray")}},
        PageCase{"LineArt", "test-picture=Grid\nmode=gray\ndepth=1\n",
                 {QStringLiteral("--test-picture"), QStringLiteral("Grid"), QStringLiteral("--mode"),
                  QStringLiteral("Gray"), QStringLiteral("--depth"), QStringLiteral("1")}},
        PageCase{"SixteenBits", "test-picture=Color pattern\ndepth=16\n",
                 {QStringLiteral("--test-picture"), QStringLiteral("Color pattern"), QStringLiteral("--depth"),
                  QStringLiteral("16")}},
        // The device sends fewer pixels than its lines hold.
        PageCase{"ShortDeviceLines", "test-picture=Color pattern\nppl-loss=10\n",
                 {QStringLiteral("--test-picture"), QStringLiteral("Color pattern"), QStringLiteral("--ppl-loss"),
                  QStringLiteral("10")}},
        // Lines arrive in pieces of a few bytes.
        PageCase{"SmallReads", "test-picture=Color pattern\nread-limit=yes\nread-limit-size=7\n",
                 {QStringLiteral("--test-picture"), QStringLiteral("Color pattern"), QStringLiteral("--read-limit=yes"),
                  QStringLiteral("--read-limit-size"), QStringLiteral("7")}},
        // 1181 pixels on 1181 lines: more than the page holds either way.
        PageCase{"CutAt150Dpi", "test-picture=Color pattern\nresolution=150\n",
                 {QStringLiteral("--test-picture"), QStringLiteral("Color pattern"), QStringLiteral("--resolution"),
                  QStringLiteral("150")}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST_F(SaneDriverTest, ReportsTheDeviceSourcesAndWidth)
{
    ASSERT_TRUE(open({}));

    EXPECT_EQ(m_driver.abilityEx().sourceFlags(), 0xA0);  // flatbed and feeder
    EXPECT_EQ(m_driver.abilityEx().pixelAlign(), 4);
    EXPECT_EQ(m_driver.abilityEx().maxWidth(), kDeviceWidthInRecordUnits);
    const auto& model = m_driver.ability().bytes();
    EXPECT_STREQ(reinterpret_cast<const char*>(model.data()), "Noname frontend-tester");
}

// The test device's feeder is empty after ten pages and its flatbed never is,
// so the eleventh page shows which source the scans came from.
struct SourceCase {
    const char* name;
    bool useFeeder;
    ScanResult eleventhPage;
    std::int32_t eleventhStatus;
};

std::ostream& operator<<(std::ostream& stream, const SourceCase& sourceCase)
{
    return stream << sourceCase.name;
}

class SaneDriverSourceTest : public SaneDriverTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SaneDriverSourceTest, ScansComeFromTheChosenSource)
{
    const SourceCase& sourceCase = GetParam();
    ASSERT_TRUE(open("test-picture=Color pattern\n"));

    for (int page = 1; page <= 10; ++page) {
        const PreviewScan scan = scanPreview(sourceCase.useFeeder);
        ASSERT_EQ(scan.result, ScanPageRead) << "page " << page;
        // The bridge places feeder pages itself, so the program leaves them where they are.
        EXPECT_EQ(scan.record.left(), 0);
    }
    EXPECT_EQ(scanPreview(sourceCase.useFeeder).result, sourceCase.eleventhPage);
    EXPECT_EQ(readScannerStatus(m_driver).errorCode, sourceCase.eleventhStatus);
}

INSTANTIATE_TEST_SUITE_P(
    SaneSources, SaneDriverSourceTest,
    ::testing::Values(SourceCase{"Feeder", true, ScanStartFailed, SANE_STATUS_NO_DOCS},
                      SourceCase{"Flatbed", false, ScanPageRead, SANE_STATUS_GOOD}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// --- Lamp and paper, from device options ----------------------------------

// The test device's test options include a readable, settable flag that can
// stand for a lamp or a paper sensor.
const QByteArray kFlagOption = "bool-soft-select-soft-detect";

struct SensorCase {
    const char* name;
    QByteArray options;
    QByteArray sane;
    LampCheck lamp;
    std::uint8_t lampAfterwards;
    SourceChoice source;
};

std::ostream& operator<<(std::ostream& stream, const SensorCase& sensorCase)
{
    return stream << sensorCase.name;
}

class SaneDriverSensorTest : public SaneDriverTest, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(SaneDriverSensorTest, LampAndFeederFollowTheDeviceOptions)
{
    const SensorCase& sensorCase = GetParam();
    ASSERT_TRUE(open(sensorCase.options, sensorCase.sane));

    EXPECT_EQ(chooseSource(m_driver.abilityEx(), m_driver), sensorCase.source);
    EXPECT_EQ(checkLamp(m_driver), sensorCase.lamp);
    std::uint8_t lamp = 0xEE;
    ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnGetLightStatus, &lamp), 0);
    EXPECT_EQ(lamp, sensorCase.lampAfterwards);
}

INSTANTIATE_TEST_SUITE_P(
    SaneSensors, SaneDriverSensorTest,
    ::testing::Values(
        // Without such options the lamp is ready and the feeder holds paper.
        SensorCase{"NoSensors", {}, {}, LampCheck::Ready, 1, SourceChoice::Feeder},
        // A lamp that is off is switched on through the same option.
        SensorCase{"LampOff", "enable-test-options=yes\n" + kFlagOption + "=no\n", "LampOption=" + kFlagOption + '\n',
                   LampCheck::NeedsWarmUp, 1, SourceChoice::Feeder},
        SensorCase{"LampOn", "enable-test-options=yes\n" + kFlagOption + "=yes\n", "LampOption=" + kFlagOption + '\n',
                   LampCheck::Ready, 1, SourceChoice::Feeder},
        // An empty feeder sends a flatbed-and-feeder scanner's page to the flatbed.
        SensorCase{"FeederEmpty", "enable-test-options=yes\n" + kFlagOption + "=no\n",
                   "PaperOption=" + kFlagOption + '\n', LampCheck::Ready, 1, SourceChoice::Flatbed}),
    [](const ::testing::TestParamInfo<SensorCase>& info) { return std::string(info.param.name); });

// --- Failures -------------------------------------------------------------

TEST_F(SaneDriverTest, ADeviceThatCannotBeOpenedFailsInitialisation)
{
    for (const QByteArray& device : {QByteArray("test:7"), QByteArray("nosuchbackend:0")}) {
        SCOPED_TRACE(device.toStdString());
        EXPECT_FALSE(open({}, "Device=" + device + '\n'));
        ASSERT_TRUE(m_folder);
        const QList<DriverCall> calls = test::callsNamed(m_folder->calls(), QStringLiteral("InitializeScanner"));
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.last().result(), 0);
        // Which failure libsane names depends on the backend and on what it loaded before.
        EXPECT_NE(readScannerStatus(m_driver).errorCode, SANE_STATUS_GOOD);
        m_driver.TerminateAndFree();
    }
}

struct ReadFailureCase {
    const char* readStatus;  // what the device's reads return
    std::int32_t errorCode;
};

std::ostream& operator<<(std::ostream& stream, const ReadFailureCase& failureCase)
{
    return stream << failureCase.readStatus;
}

class SaneDriverReadFailureTest : public SaneDriverTest, public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(SaneDriverReadFailureTest, AFailingDeviceReadFailsReadScan)
{
    const ReadFailureCase& failureCase = GetParam();
    ASSERT_TRUE(open("test-picture=Color pattern\nread-return-value=" + QByteArray(failureCase.readStatus) + '\n'));

    EXPECT_EQ(scanPreview(false).result, ScanReadFailed);
    EXPECT_EQ(readScannerStatus(m_driver).errorCode, failureCase.errorCode);

    const QList<DriverCall> reads = test::callsNamed(m_folder->calls(), QStringLiteral("ReadScan"));
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads.front().result(), 0);
}

INSTANTIATE_TEST_SUITE_P(SaneStatuses, SaneDriverReadFailureTest,
                         ::testing::Values(ReadFailureCase{"SANE_STATUS_JAMMED", SANE_STATUS_JAMMED},
                                           ReadFailureCase{"SANE_STATUS_COVER_OPEN", SANE_STATUS_COVER_OPEN},
                                           ReadFailureCase{"SANE_STATUS_IO_ERROR", SANE_STATUS_IO_ERROR}),
                         [](const ::testing::TestParamInfo<ReadFailureCase>& info) {
                             return std::string(info.param.readStatus);
                         });

// SANE's test backend ends a frame by cancelling its reader thread
// asynchronously, wherever the thread is. A frame ended while that thread
// was still starting up left it deadlocked inside its allocator, and StopScan
// never returned. Many frames ended right after their start make that moment
// likely to be hit, so a driver that cancels too early hangs here.
TEST_F(SaneDriverTest, FramesEndedRightAfterTheirStartDoNotHang)
{
    ASSERT_TRUE(open("test-picture=Color pattern\n"));
    ScanParameterRecord record = PrepareScanParameters(ComputeScanArea(), m_driver.abilityEx(), false, m_driver);
    for (int frame = 0; frame < 200; ++frame) {
        ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnSetScanParameter, record.data()), 0) << "frame " << frame;
        ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnStartScan), 0) << "frame " << frame;
        ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnStopScan), 0) << "frame " << frame;
    }
    // The device still scans a whole page afterwards.
    EXPECT_EQ(scanPreview(false).result, ScanPageRead);
}

// A device whose page ends at once still gives the program its whole page.
TEST_F(SaneDriverTest, APageTheDeviceEndsAtOnceIsWhite)
{
    ASSERT_TRUE(open("test-picture=Color pattern\nread-return-value=SANE_STATUS_EOF\n"));

    const PreviewScan scan = scanPreview(false);
    ASSERT_EQ(scan.result, ScanPageRead);
    EXPECT_EQ(firstDifference(scan.page, QByteArray(qsizetype(kPreviewLines) * kPreviewLineBytes, char(0xFF))), "");
}

TEST_F(SaneDriverTest, ReadScanRefusesAnythingButOneLineOfThePage)
{
    ASSERT_TRUE(open("test-picture=Color pattern\n"));
    ScanParameterRecord record = PrepareScanParameters(ComputeScanArea(), m_driver.abilityEx(), false, m_driver);
    ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnSetScanParameter, record.data()), 0);
    ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnStartScan), 0);

    QByteArray line(kPreviewLineBytes + 3, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(line.data());
    std::uint8_t flag = 0;
    EXPECT_EQ(m_driver.call(&DriverEntryPoints::m_pfnReadScan, &flag, bytes, std::uint32_t{kPreviewLineBytes + 3}), 0);
    EXPECT_EQ(m_driver.call(&DriverEntryPoints::m_pfnReadScan, &flag, bytes, std::uint32_t{kPreviewLineBytes - 3}), 0);
    for (int lineIndex = 0; lineIndex < kPreviewLines; ++lineIndex)
        ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnReadScan, &flag, bytes, std::uint32_t{kPreviewLineBytes}), 0)
            << "line " << lineIndex;
    EXPECT_EQ(m_driver.call(&DriverEntryPoints::m_pfnReadScan, &flag, bytes, std::uint32_t{kPreviewLineBytes}), 0);
    EXPECT_NE(m_driver.call(&DriverEntryPoints::m_pfnStopScan), 0);
}

// --- Options and tables ---------------------------------------------------

// Each [Options] value is applied with the device's type; a value the option
// cannot take, and an option the device keeps inactive, are told in the log
// and stop nothing.
TEST_F(SaneDriverTest, ConfiguredOptionsAreAppliedOrLogged)
{
    ASSERT_TRUE(open("test-picture=Rainbow\nread-delay-duration=2000\nread-limit-size=7\nread-limit=on\n"));

    QMap<QString, qint64> results;
    QMap<QString, bool> inactive;
    for (const DriverCall& call : test::callsNamed(m_folder->calls(), QStringLiteral("SetOption"))) {
        results[call.text(QStringLiteral("name"))] = call.result();
        inactive[call.text(QStringLiteral("name"))] = call.has(QStringLiteral("inactive"));
    }
    EXPECT_EQ(results.value(QStringLiteral("test-picture"), -1), 0);  // not one of its pictures
    EXPECT_FALSE(inactive.value(QStringLiteral("test-picture")));
    // Active only with read-delay on, which nothing sets.
    EXPECT_EQ(results.value(QStringLiteral("read-delay-duration"), -1), 0);
    EXPECT_TRUE(inactive.value(QStringLiteral("read-delay-duration")));
    // read-limit-size comes after read-limit in the device's list and is
    // inactive until read-limit is on.
    EXPECT_EQ(results.value(QStringLiteral("read-limit"), -1), 1);
    EXPECT_EQ(results.value(QStringLiteral("read-limit-size"), -1), 1);
    EXPECT_FALSE(inactive.value(QStringLiteral("read-limit-size")));

    EXPECT_EQ(scanPreview(false).result, ScanPageRead);
}

// A colour page sent as three frames, one per colour, cannot be delivered line
// by line; the scan stops at its start.
TEST_F(SaneDriverTest, AThreePassFrameFailsStartScan)
{
    ASSERT_TRUE(open("three-pass=yes\n"));

    EXPECT_EQ(scanPreview(false).result, ScanStartFailed);
    EXPECT_EQ(readScannerStatus(m_driver).errorCode, SANE_STATUS_UNSUPPORTED);
}

TEST_F(SaneDriverTest, GammaTablesReachTheDeviceChannelTables)
{
    ASSERT_TRUE(open({}));

    QByteArray inverted(256, '\0');
    for (int level = 0; level < 256; ++level)
        inverted[level] = static_cast<char>(255 - level);
    for (std::int32_t channel = 1; channel <= 3; ++channel)
        ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnSetGammaTable,
                                reinterpret_cast<std::uint8_t*>(inverted.data()), channel, std::int32_t{256}),
                  0);

    QStringList expectedTable;
    for (int level = 255; level >= 0; --level)
        expectedTable.append(QString::number(level));
    const QList<DriverCall> calls = test::callsNamed(m_folder->calls(), QStringLiteral("SetGammaTable"));
    ASSERT_EQ(calls.size(), 3);
    const QStringList options{QStringLiteral("red-gamma-table"), QStringLiteral("green-gamma-table"),
                              QStringLiteral("blue-gamma-table")};
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(calls[channel].text(QStringLiteral("option")), options[channel]);
        // Read back from the device after it took the table.
        EXPECT_EQ(calls[channel].text(QStringLiteral("table")), expectedTable.join(QLatin1Char(',')));
    }
}

// After TerminateDriver the same library opens the device again, as the
// program does when it loads the driver for a new run.
TEST_F(SaneDriverTest, ScansAgainAfterTerminateAndInitialise)
{
    ASSERT_TRUE(open("test-picture=Color pattern\n"));
    ASSERT_EQ(scanPreview(false).result, ScanPageRead);

    ASSERT_NE(m_driver.call(&DriverEntryPoints::m_pfnTerminateDriver), 0);
    EXPECT_EQ(scanPreview(false).result, ScanParametersRefused);
    ASSERT_TRUE(m_driver.InitDriver());
    const PreviewScan scan = scanPreview(false);
    ASSERT_EQ(scan.result, ScanPageRead);
    // The top-left pixel of the colour pattern is not white.
    EXPECT_NE(scan.page.data()[0] & scan.page.data()[1] & scan.page.data()[2], 0xFF);
}

} // namespace
} // namespace tintovar::scanner
