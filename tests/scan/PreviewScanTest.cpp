/*
 * Exercises the preview scan routines against a sample driver loaded from a temporary scanner
 * folder, whose settings file scripts the driver's lamp states, feeder paper, alignment, status
 * values and failing calls. Each fixture test first calls start(), which writes the settings and a
 * one-pixel picture, loads and initialises the driver, and counts the calls already logged so
 * calls() shows only what follows. Tests compare logged call names as one space-joined line and
 * compare the SetScanParameter record with a layout built here. They inspect page buffers
 * prefilled with kUntouched, so lines never written stand apart from lines read. Arithmetic,
 * status text and page-buffer tests need no driver.
 */
#include "ScannerFolder.h"

#include "colour/ColourLink.h"
#include "i18n/LanguageText.h"
#include "scanner/PreviewScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <ostream>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace tintovar::scanner {
namespace {

using test::callNames;
using test::callsNamed;
using test::ColourCall;
using test::DriverCall;
using test::ScannerFolder;

// The preview page: 824 pixels of 3 bytes on 1169 lines.
constexpr int kPreviewLines = 1169;
// 2472 bytes, the same line length CopyScanGeometry reports for the 24-bit preview.
constexpr int kPreviewLineBytes = 824 * 3;
// Fill byte of every fresh buffer here; a line still made only of it was never written by the
// scan.
constexpr std::uint8_t kUntouched = 0xA5;

// Every pixel of the page the sample scanner delivers in these tests.
constexpr std::array<std::uint8_t, 3> kPagePixel{12, 200, 77};

// The driver's settings file, with a one-pixel picture that it stretches to
// a page of that one colour.
QByteArray withSolidPage(const QByteArray& settings)
{
    // The Page line goes first, ahead of the case's own settings.
    return "Page=solid.ppm\n" + settings;
}

// 256 entries, each equal to its own index. It is the table every gamma channel and the colour
// adjustment are expected to get.
QByteArray identityTable()
{
    QByteArray table(256, '\0');
    for (int level = 0; level < 256; ++level)
        table[level] = static_cast<char>(level);
    return table;
}

// Little-endian, low byte first: 2478 is 0x09AE, so offset 0 gets 0xAE and offset 1 gets 0x09.
void putU16(QByteArray& bytes, int offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// The 69 bytes a preview asks for, written out from the record's layout.
struct PreviewRecord {
    // The defaults describe a flatbed preview; feeder cases set source to 1 and, in most of them,
    // a left offset.
    std::uint16_t left = 0;
    std::uint8_t source = 0;
    std::uint16_t pixelsPerLine = 824;
    std::uint8_t modeCode = 4;
};

// Only left, source, pixelsPerLine and modeCode vary between cases; every other byte is fixed.
// 2478 and 3507 equal the page's 826 and 1169 scaled by 300/100, as the ScaleValue cases show, and
// unset bytes stay zero.
QByteArray recordBytes(const PreviewRecord& preview)
{
    QByteArray bytes(69, '\0');
    putU16(bytes, 0, preview.left);
    putU16(bytes, 4, 2478);
    putU16(bytes, 6, 3507);
    putU16(bytes, 8, preview.pixelsPerLine);
    putU16(bytes, 10, 1169);
    bytes[12] = static_cast<char>(preview.modeCode);
    bytes[13] = static_cast<char>(preview.source);
    bytes[14] = 24;
    bytes[19] = static_cast<char>(0xFF);
    putU16(bytes, 24, 0x9000);
    putU16(bytes, 32, 100);
    putU16(bytes, 34, 100);
    bytes[45] = 1;
    return bytes;
}

QStringList repeated(const QString& name, int count)
{
    QStringList names;
    for (int index = 0; index < count; ++index)
        names.append(name);
    return names;
}

// A call sequence as one readable line, for comparisons that print well.
std::string sequence(const QStringList& names)
{
    return names.join(QLatin1Char(' ')).toStdString();
}

// Same line built from the names of logged calls, so expected and actual sequences print alike on
// failure.
std::string sequence(const QList<DriverCall>& calls)
{
    return sequence(callNames(calls));
}

// The driver calls of a flatbed scan up to `reads` ReadScan calls.
QStringList scanCalls(int reads, bool stopped)
{
    // Order of a flatbed scan: parameters, one gamma table per channel, start, then the reads.
    // Failing cases pass stopped=false when the scan ends before StopScan.
    QStringList names{QStringLiteral("SetScanParameter")};
    names += repeated(QStringLiteral("SetGammaTable"), 3);
    names.append(QStringLiteral("StartScan"));
    names += repeated(QStringLiteral("ReadScan"), reads);
    if (stopped)
        names.append(QStringLiteral("StopScan"));
    return names;
}

// A scanner folder whose sample driver is loaded and initialised. The calls
// the initialisation made are left out of calls().
class PreviewScanTest : public ::testing::Test {
protected:
    // May run more than once in a test: emplace replaces the folder, and the driver is loaded and
    // initialised again from the new copy.
    void start(const QByteArray& settings)
    {
        m_folder.emplace(settings);
        const QByteArray pixel(reinterpret_cast<const char*>(kPagePixel.data()), 3);
        // A P6 picture of width 1, height 1 and largest sample 255, followed by the three bytes of
        // kPagePixel.
        test::writeFile(m_folder->path() + QStringLiteral("solid.ppm"), "P6\n1 1\n255\n" + pixel);
        ASSERT_TRUE(m_driver.LoadDriver(m_folder->driverPath())) << m_driver.errorText().toStdString();
        ASSERT_TRUE(m_driver.InitDriver()) << m_driver.errorText().toStdString();
        // Everything logged up to here belongs to loading and initialising, so calls() starts
        // after it.
        m_callsBeforeScan = m_folder->driverCalls().size();
    }

    QList<DriverCall> calls() const { return m_folder->driverCalls().mid(m_callsBeforeScan); }

    // With useFeeder set, preparing the record itself makes the centring GeneralOperation call.
    // Feeder tests therefore see it before anything RunScan does.
    ScanParameterRecord previewRecord(bool useFeeder) const
    {
        return PrepareScanParameters(ComputeScanArea(), m_driver.abilityEx(), useFeeder, m_driver);
    }

    // The page buffer of `record`, every byte kUntouched.
    static std::vector<std::uint8_t> untouchedBuffer(const ScanParameterRecord& record)
    {
        // Sized from the record's own geometry, so it fits exactly unless the record changes
        // afterwards.
        return std::vector<std::uint8_t>(pageBytes(CopyScanGeometry(record)), kUntouched);
    }

    std::optional<ScannerFolder> m_folder;
    DriverLink m_driver;
    colour::ColourLink m_colour;
    qsizetype m_callsBeforeScan = 0;
};

// Steps one 3-byte pixel at a time across a 2472-byte preview line, so it only suits the 824-pixel
// page.
bool lineHoldsPage(const std::vector<std::uint8_t>& buffer, int line)
{
    const auto begin = buffer.begin() + static_cast<std::ptrdiff_t>(line) * kPreviewLineBytes;
    for (auto byte = begin; byte != begin + kPreviewLineBytes; byte += 3) {
        if (!std::equal(kPagePixel.begin(), kPagePixel.end(), byte))
            return false;
    }
    return true;
}

bool lineUntouched(const std::vector<std::uint8_t>& buffer, int line)
{
    const auto begin = buffer.begin() + static_cast<std::ptrdiff_t>(line) * kPreviewLineBytes;
    return std::all_of(begin, begin + kPreviewLineBytes, [](std::uint8_t byte) { return byte == kUntouched; });
}

// --- Arithmetic and geometry ------------------------------------------------

struct ScaleCase {
    // Expected is a * b / c, computed as ScaleValue does.
    int a, b, c, expected;
};

// The last two cases: the product wraps at 32 bits before the division.
TEST(ScaleValue, MultipliesThenDividesTruncatingTowardZero)
{
    // 8268*100/1000 is 826.8 and gives 826; -7/2 gives -3, truncated toward zero, not -4.
    // 65536*65536 is 2^32 and wraps to 0. 46341*46341 is 2147488281, which wraps to 2147488281 -
    // 4294967296 = -2147479015.
    const std::array cases{
        ScaleCase{8268, 100, 1000, 826},  ScaleCase{11693, 100, 1000, 1169}, ScaleCase{826, 300, 100, 2478},
        ScaleCase{1169, 300, 100, 3507}, ScaleCase{-7, 1, 2, -3},           ScaleCase{7, -1, 2, -3},
        ScaleCase{7, 1, -2, -3},         ScaleCase{65536, 65536, 1, 0},     ScaleCase{46341, 46341, 1, -2147479015},
    };
    for (const ScaleCase& scale : cases) {
        EXPECT_EQ(ScaleValue(scale.a, scale.b, scale.c), scale.expected)
            << scale.a << " * " << scale.b << " / " << scale.c;
    }
}

TEST(ComputeScanArea, IsAnA4PageInHundredthsOfAnInch)
{
    // A4 is 8.26 by 11.69 inches, so 826 by 1169 in hundredths.
    EXPECT_EQ(ComputeScanArea(), (ScanArea{826, 1169}));
}

TEST(CopyScanGeometry, TakesPixelsAndLinesAndSixBytesPerPixelOnlyAt48Bits)
{
    ScanParameterRecord record;
    record.setPixelsPerLine(824);
    record.setLines(1169);
    // At 24, 8 and 1 bits a line is 824*3 = 2472 bytes; only 48 bits gives 824*6 = 4944.
    const std::array<std::pair<int, ImageGeometry>, 4> cases{{
        {24, {824, 1169, 2472}},
        {48, {824, 1169, 4944}},
        {8, {824, 1169, 2472}},
        {1, {824, 1169, 2472}},
    }};
    for (const auto& [bitsPerPixel, expected] : cases) {
        record.setBitsPerPixel(static_cast<std::uint8_t>(bitsPerPixel));
        EXPECT_EQ(CopyScanGeometry(record), expected) << bitsPerPixel << " bits per pixel";
    }
}

TEST(ScanLineBytes, FollowsTheBitsPerPixel)
{
    ScanParameterRecord record;
    record.setPixelsPerLine(825);
    // For 825 pixels, 1 bit gives (825+7)/8 = 104 and 8 bits gives 825. 24 bits gives 2475, and so
    // do 48 and 0 bits, unlike CopyScanGeometry's 6 bytes at 48.
    const std::array<std::pair<int, std::size_t>, 5> cases{{{1, 104}, {8, 825}, {24, 2475}, {48, 2475}, {0, 2475}}};
    for (const auto& [bitsPerPixel, expected] : cases) {
        record.setBitsPerPixel(static_cast<std::uint8_t>(bitsPerPixel));
        EXPECT_EQ(scanLineBytes(record), expected) << bitsPerPixel << " bits per pixel";
    }
}

// The geometry is pixels per line, lines and bytes per line, in that order.
struct GeometryCase {
    const char* name;
    ImageGeometry geometry;
    bool usable;
};

TEST(IsUsableGeometry, RefusesPagesTheProgramCannotCarry)
{
    // 21845*3 = 65535 bytes per line passes, while 21846*3 = 65538 does not. 65535 lines of 65535
    // bytes total 4294836225, just under 2^32, and 131070-byte lines double that past it. A line
    // shorter than its pixels need (2471 < 824*3) is refused.
    const std::array cases{
        GeometryCase{"preview", {824, 1169, 2472}, true},
        GeometryCase{"one pixel", {1, 1, 3}, true},
        GeometryCase{"widest line, most lines", {21845, 65535, 65535}, true},
        GeometryCase{"48-bit lines", {824, 1169, 4944}, true},
        GeometryCase{"no pixels per line", {0, 1169, 0}, false},
        GeometryCase{"no lines", {824, 0, 2472}, false},
        GeometryCase{"line too wide for the image routines", {21846, 10, 65538}, false},
        GeometryCase{"lines shorter than their pixels", {824, 1169, 2471}, false},
        GeometryCase{"negative line length", {824, 1169, -2472}, false},
        GeometryCase{"page size beyond 32 bits", {21845, 65535, 131070}, false},
    };
    for (const GeometryCase& geometryCase : cases)
        EXPECT_EQ(isUsableGeometry(geometryCase.geometry), geometryCase.usable) << geometryCase.name;
}

// --- The lamp ----------------------------------------------------------------

struct LampCase {
    const char* name;
    const char* settings;
    LampCheck check;
    // How many times waitForLamp is expected to call the sleep function.
    int waits;
    QStringList calls;
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const LampCase& lampCase, std::ostream* out)
{
    *out << lampCase.name;
}

class LampTest : public PreviewScanTest, public ::testing::WithParamInterface<LampCase> {};

TEST_P(LampTest, WarmsUpAsTheLampReports)
{
    const LampCase& lampCase = GetParam();
    start(lampCase.settings);

    // Makes the first GetLightStatus query; the cases show only an initial 0 leads to LampOn.
    const LampCheck check = checkLamp(m_driver);
    EXPECT_EQ(check, lampCase.check);

    // How many queries the driver had answered at each wait.
    std::vector<qsizetype> queriesAtEachWait;
    if (check == LampCheck::NeedsWarmUp) {
        // Each sleep must be one second. It records how many queries the log holds at that moment,
        // which shows whether waitForLamp sleeps before or after each query.
        const LampWait wait = waitForLamp(m_driver, [&](std::chrono::milliseconds duration, std::stop_token) {
            EXPECT_EQ(duration, std::chrono::seconds(1));
            queriesAtEachWait.push_back(callsNamed(calls(), QStringLiteral("GetLightStatus")).size());
        });
        EXPECT_EQ(wait, LampWait::Ready);
    }

    // Expected counts are 1, 2, ... waits: the n-th sleep comes after n queries, so each of
    // waitForLamp's queries follows a sleep.
    std::vector<qsizetype> waitAfterEachQuery(static_cast<std::size_t>(lampCase.waits));
    std::iota(waitAfterEachQuery.begin(), waitAfterEachQuery.end(), qsizetype{1});
    EXPECT_EQ(queriesAtEachWait, waitAfterEachQuery);
    EXPECT_EQ(sequence(calls()), sequence(lampCase.calls));
}

const QString kQuery = QStringLiteral("GetLightStatus");
const QString kLampOn = QStringLiteral("LampOn");

// LampStatus values are answered one per query. OffThenWarming (0,2,3,1): the check sees 0 and
// turns the lamp on, then three sleeps precede queries seeing 2, 3 and 1. That makes five calls
// and three waits. OffStaysOff shows a second 0 after LampOn also ends the wait as Ready. Status 4
// is waited out like 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Statuses, LampTest,
    ::testing::Values(LampCase{"ReadyAtOnce", "LampStatus=1\n", LampCheck::Ready, 0, {kQuery}},
                      LampCase{"OffThenReady", "LampStatus=0,1\n", LampCheck::NeedsWarmUp, 1,
                               {kQuery, kLampOn, kQuery}},
                      LampCase{"OffStaysOff", "LampStatus=0\n", LampCheck::NeedsWarmUp, 1, {kQuery, kLampOn, kQuery}},
                      LampCase{"OffThenWarming", "LampStatus=0,2,3,1\n", LampCheck::NeedsWarmUp, 3,
                               {kQuery, kLampOn, kQuery, kQuery, kQuery}},
                      LampCase{"Warming", "LampStatus=2,3,1\n", LampCheck::NeedsWarmUp, 2, {kQuery, kQuery, kQuery}},
                      LampCase{"UnknownState", "LampStatus=4,1\n", LampCheck::NeedsWarmUp, 1, {kQuery, kQuery}},
                      LampCase{"QueryFails", "LampStatus=0\nFail=GetLightStatus\n", LampCheck::QueryFailed, 0,
                               {kQuery}}),
    [](const auto& info) { return std::string(info.param.name); });

// Status 2 is answered forever, so only the stop token ends the loop.
TEST_F(PreviewScanTest, WaitsWithoutLimitForALampThatNeverWarmsUpUntilStopped)
{
    start("LampStatus=2\n");
    ASSERT_EQ(checkLamp(m_driver), LampCheck::NeedsWarmUp);

    // The only way out of the wait is a stop; it ends the wait without
    // another query.
    std::stop_source stop;
    int waits = 0;
    const LampWait wait = waitForLamp(
        m_driver,
        [&](std::chrono::milliseconds, std::stop_token) {
            // The stop is requested inside the 50th sleep, so waitForLamp must check the token
            // before querying again.
            if (++waits == 50)
                stop.request_stop();
        },
        stop.get_token());
    EXPECT_EQ(wait, LampWait::Stopped);
    // 1 query from checkLamp plus 49 from waitForLamp, one after each of the first 49 sleeps,
    // gives 50.
    EXPECT_EQ(callsNamed(calls(), kQuery).size(), 50);
}

TEST_F(PreviewScanTest, ADriverThatGoesAwayDuringTheWaitEndsIt)
{
    int waits = 0;
    const auto countWaits = [&](std::chrono::milliseconds, std::stop_token) { ++waits; };
    start("LampStatus=2\n");
    ASSERT_EQ(checkLamp(m_driver), LampCheck::NeedsWarmUp);
    // Unloading the driver leaves every entry point missing.
    m_driver.Free();
    EXPECT_EQ(waitForLamp(m_driver, countWaits), LampWait::QueryFailed);
    // The one sleep comes before the failed query, which then ends the wait.
    EXPECT_EQ(waits, 1);
}

// --- Source and scan parameters ----------------------------------------------

struct SourceCase {
    const char* name;
    const char* settings;
    SourceChoice choice;
    PreviewRecord record;
    // Compared against only the names logged before SetScanParameter, not the whole scan.
    QStringList callsBeforeParameters;  // calls before SetScanParameter
};

void PrintTo(const SourceCase& sourceCase, std::ostream* out)
{
    *out << sourceCase.name;
}

class SourceTest : public PreviewScanTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceTest, ChoosesTheSourceAndDescribesThePage)
{
    const SourceCase& sourceCase = GetParam();
    start(withSolidPage(sourceCase.settings));

    // Feeder queries made here land in calls() and count among callsBeforeParameters.
    const SourceChoice choice = chooseSource(m_driver.abilityEx(), m_driver);
    ASSERT_EQ(choice, sourceCase.choice);

    // A feeder record makes the centring call, and RunScan queries the feeder once more before
    // SetScanParameter.
    ScanParameterRecord record = previewRecord(choice == SourceChoice::Feeder);
    std::vector<std::uint8_t> buffer = untouchedBuffer(record);
    EXPECT_EQ(RunScan(m_driver, m_colour, record, CopyScanGeometry(record), buffer), ScanPageRead);

    const QList<DriverCall> scan = calls();
    const QStringList names = callNames(scan);
    const qsizetype parametersAt = names.indexOf(QStringLiteral("SetScanParameter"));
    ASSERT_GE(parametersAt, 0);
    EXPECT_EQ(sequence(names.mid(0, parametersAt)), sequence(sourceCase.callsBeforeParameters));
    // The record bytes as the driver received them, compared byte for byte with the PreviewRecord
    // layout.
    EXPECT_EQ(scan[parametersAt].bytes(QStringLiteral("record")), recordBytes(sourceCase.record));

    // Every centring call must carry the same four argument values, whichever case made it.
    for (const DriverCall& centring : callsNamed(scan, QStringLiteral("GeneralOperation"))) {
        EXPECT_EQ(centring.number(QStringLiteral("operation")), 1);
        EXPECT_EQ(centring.number(QStringLiteral("request")), 21);
        EXPECT_EQ(centring.number(QStringLiteral("parameter")), 6);
        EXPECT_EQ(centring.number(QStringLiteral("option")), 1);
    }
}

const QString kFeederQuery = QStringLiteral("GetADFStatus");
const QString kCentring = QStringLiteral("GeneralOperation");

// SourceFlags 0x80 never queries the feeder. 0xA0 queries it and picks the feeder only with paper.
// The left offsets fit (MaxWidth - 2478) / 2 truncated toward zero and kept in 16 bits: 2550 gives
// 36, 2600 gives 61, 2477 gives 0, and 2474 gives -2, written 0xFFFE. OperationFlag=1 yields left
// 0 only when centring succeeds; with centring failing it stays 36.
INSTANTIATE_TEST_SUITE_P(
    Scanners, SourceTest,
    ::testing::Values(
        SourceCase{"FlatbedOnly", "SourceFlags=0x80\nFeederPaper=1\n", SourceChoice::Flatbed, {}, {}},
        SourceCase{"BothWithEmptyFeeder", "SourceFlags=0xA0\nFeederPaper=0\n", SourceChoice::Flatbed, {},
                   {kFeederQuery}},
        SourceCase{"BothWithPaper", "SourceFlags=0xA0\nFeederPaper=1\nMaxWidth=2550\n", SourceChoice::Feeder,
                   {.left = 36, .source = 1}, {kFeederQuery, kCentring, kFeederQuery}},
        SourceCase{"DriverCentresItself", "SourceFlags=0x20\nFeederPaper=1\nOperationFlag=1\n", SourceChoice::Feeder,
                   {.left = 0, .source = 1}, {kFeederQuery, kCentring, kFeederQuery}},
        SourceCase{"CentringQueryFails", "SourceFlags=0x20\nOperationFlag=1\nFail=GeneralOperation\n",
                   SourceChoice::Feeder, {.left = 36, .source = 1}, {kFeederQuery, kCentring, kFeederQuery}},
        SourceCase{"FeederOnlyWithPaper", "SourceFlags=0\nFeederPaper=1\nMaxWidth=2600\n", SourceChoice::Feeder,
                   {.left = 61, .source = 1}, {kFeederQuery, kCentring, kFeederQuery}},
        SourceCase{"PageJustWiderThanFeeder", "SourceFlags=0\nMaxWidth=2477\n", SourceChoice::Feeder,
                   {.left = 0, .source = 1}, {kFeederQuery, kCentring, kFeederQuery}},
        SourceCase{"PageWiderThanFeeder", "SourceFlags=0\nMaxWidth=2474\n", SourceChoice::Feeder,
                   {.left = 0xFFFE, .source = 1}, {kFeederQuery, kCentring, kFeederQuery}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewScanTest, FeederOnlyScannerWithEmptyFeederScansNothing)
{
    start("SourceFlags=0\nFeederPaper=0\n");

    // With no paper, the choice is made after one query and nothing else is called.
    EXPECT_EQ(chooseSource(m_driver.abilityEx(), m_driver), SourceChoice::FeederEmpty);
    EXPECT_EQ(sequence(calls()), sequence(QStringList{kFeederQuery}));
}

TEST_F(PreviewScanTest, FeederThatRunsEmptyBeforeTheScanEndsItQuietly)
{
    // Paper is seen by chooseSource's query but not by RunScan's, which comes next in the answer
    // list.
    start("SourceFlags=0xA0\nFeederPaper=1,0\n");
    ASSERT_EQ(chooseSource(m_driver.abilityEx(), m_driver), SourceChoice::Feeder);
    ScanParameterRecord record = previewRecord(true);
    std::vector<std::uint8_t> buffer = untouchedBuffer(record);

    EXPECT_EQ(RunScan(m_driver, m_colour, record, CopyScanGeometry(record), buffer), ScanFeederEmpty);
    // The run ends at the second feeder query, before SetScanParameter, so no scan call is logged.
    EXPECT_EQ(sequence(calls()), sequence((QStringList{kFeederQuery, kCentring, kFeederQuery})));
}

TEST_F(PreviewScanTest, PixelsPerLineAreAMultipleOfTheScannersAlignmentOfAtLeastFour)
{
    // Pixels per line are the largest multiple of max(alignment, 4) not above 826. With 5 that is
    // 165*5 = 825, with 7 it is 118*7 = 826, with 16 it is 51*16 = 816, and with 255 it is 3*255 =
    // 765.
    const std::array<std::pair<int, int>, 11> cases{
        {{0, 824}, {1, 824}, {2, 824}, {3, 824}, {4, 824}, {5, 825}, {7, 826}, {8, 824}, {16, 816}, {100, 800},
         {255, 765}}};
    for (const auto& [alignment, pixelsPerLine] : cases) {
        // Each pass reloads the driver with a new folder and settings.
        start("PixelAlign=" + QByteArray::number(alignment) + "\n");
        const ScanParameterRecord record = previewRecord(false);
        EXPECT_EQ(record.pixelsPerLine(), pixelsPerLine) << "alignment " << alignment;
        EXPECT_EQ(pageBytes(CopyScanGeometry(record)), std::size_t{1169} * pixelsPerLine * 3)
            << "alignment " << alignment;
    }
}

TEST_F(PreviewScanTest, ModeCodeIsFourOnlyWithModeFlag0x20)
{
    // 0xFF has bit 0x20 set and gives 4; 0xDF has it clear and gives 3.
    const std::array<std::pair<int, int>, 4> cases{{{0x20, 4}, {0xFF, 4}, {0x00, 3}, {0xDF, 3}}};
    for (const auto& [modeFlags, modeCode] : cases) {
        start("ModeFlags=" + QByteArray::number(modeFlags) + "\n");
        EXPECT_EQ(previewRecord(false).modeCode(), modeCode) << "mode flags " << modeFlags;
    }
}

// --- The scan ------------------------------------------------------------------

TEST_F(PreviewScanTest, ReadsThePageLineByLineIntoTheBufferWithNeutralTables)
{
    start(withSolidPage({}));
    // Loads the folder's colour library, so this scan also logs colour calls.
    ASSERT_TRUE(m_folder->setUpColourLibrary(m_colour));
    ScanParameterRecord record = previewRecord(false);
    const ImageGeometry geometry = CopyScanGeometry(record);
    ASSERT_EQ(geometry, (ImageGeometry{824, 1169, 2472}));
    std::vector<std::uint8_t> buffer = untouchedBuffer(record);
    std::vector<std::pair<int, int>> progress;

    // The callback receives the 1-based count of lines read, the total, and the line just written.
    const ScanResult result = RunScan(m_driver, m_colour, record, geometry, buffer,
                                      [&](int linesRead, int totalLines, std::span<std::uint8_t> line) {
                                          EXPECT_EQ(line.size(), std::size_t{kPreviewLineBytes});
                                          progress.emplace_back(linesRead, totalLines);
                                      });

    EXPECT_EQ(result, ScanPageRead);
    const QList<DriverCall> scan = calls();
    EXPECT_EQ(sequence(scan), sequence(scanCalls(kPreviewLines, true)));

    const QList<DriverCall> tables = callsNamed(scan, QStringLiteral("SetGammaTable"));
    ASSERT_EQ(tables.size(), 3);
    for (qsizetype channel = 1; channel <= 3; ++channel) {
        const DriverCall& table = tables[channel - 1];
        EXPECT_EQ(table.number(QStringLiteral("channel")), channel);
        EXPECT_EQ(table.number(QStringLiteral("length")), 256);
        EXPECT_EQ(table.bytes(QStringLiteral("table")), identityTable()) << "channel " << channel;
    }

    const QList<DriverCall> reads = callsNamed(scan, QStringLiteral("ReadScan"));
    // Reads must come in line order from 0, each asking for a full 2472-byte line.
    for (qsizetype line = 0; line < reads.size(); ++line) {
        ASSERT_EQ(reads[line].number(QStringLiteral("line")), line);
        ASSERT_EQ(reads[line].number(QStringLiteral("bytes")), kPreviewLineBytes);
    }
    for (int line = 0; line < kPreviewLines; ++line)
        ASSERT_TRUE(lineHoldsPage(buffer, line)) << "line " << line;

    ASSERT_EQ(progress.size(), std::size_t{kPreviewLines});
    for (std::size_t index = 0; index < progress.size(); ++index)
        ASSERT_EQ(progress[index], std::make_pair(static_cast<int>(index) + 1, kPreviewLines));

    // One profile set, one adjustment with the identity table, then two Initial calls with 824 and
    // 1169*2472 = 2889768. These are the line's pixels and the page's bytes.
    const QList<ColourCall> colourCalls = m_folder->colourCalls();
    ASSERT_EQ(colourCalls.size(), 4);
    EXPECT_EQ(colourCalls[0].entryPoint, "QZ_Icc_SetProfile");
    EXPECT_EQ(colourCalls[1].entryPoint, "QZ_Icc_Adjust");
    EXPECT_EQ(colourCalls[1].field("reals"), "0,0,0");
    EXPECT_EQ(colourCalls[1].intField("length"), 256);
    EXPECT_EQ(colourCalls[1].intField("samePointers"), 1);
    EXPECT_EQ(colourCalls[1].field("red"), identityTable().toHex());
    EXPECT_EQ(colourCalls[2].entryPoint, "QZ_Icc_Initial");
    EXPECT_EQ(colourCalls[2].intField("value"), 824);
    EXPECT_EQ(colourCalls[3].entryPoint, "QZ_Icc_Initial");
    EXPECT_EQ(colourCalls[3].intField("value"), 1169 * 2472);
}

TEST_F(PreviewScanTest, FeederScanAsksForPaperBeforeTheParameters)
{
    start(withSolidPage("SourceFlags=0\n"));
    ScanParameterRecord record = previewRecord(true);
    std::vector<std::uint8_t> buffer = untouchedBuffer(record);
    // Taken after previewRecord, so the centring call is left out and the run starts with the
    // feeder query.
    const qsizetype callsBeforeRun = calls().size();

    EXPECT_EQ(RunScan(m_driver, m_colour, record, CopyScanGeometry(record), buffer), ScanPageRead);

    EXPECT_EQ(sequence(calls().mid(callsBeforeRun)),
              sequence(QStringList{kFeederQuery} + scanCalls(kPreviewLines, true)));
    EXPECT_TRUE(lineHoldsPage(buffer, kPreviewLines - 1));
}

TEST_F(PreviewScanTest, ScansWithoutAColourLibrary)
{
    start(withSolidPage({}));
    ScanParameterRecord record = previewRecord(false);
    std::vector<std::uint8_t> buffer = untouchedBuffer(record);

    // The colour link was never loaded here, and the scan must still read every line.
    ASSERT_FALSE(m_colour.isLoaded());
    EXPECT_EQ(RunScan(m_driver, m_colour, record, CopyScanGeometry(record), buffer), ScanPageRead);
    EXPECT_EQ(sequence(calls()), sequence(scanCalls(kPreviewLines, true)));
    EXPECT_TRUE(lineHoldsPage(buffer, kPreviewLines - 1));
}

struct FailureCase {
    const char* name;
    const char* settings;
    bool useFeeder;
    ScanResult result;
    QStringList calls;
    // Lines expected to hold the page; every later line must still be kUntouched.
    int linesRead;
};

void PrintTo(const FailureCase& failureCase, std::ostream* out)
{
    *out << failureCase.name;
}

class FailureTest : public PreviewScanTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, StopsAtTheFailingCallWithItsCode)
{
    const FailureCase& failureCase = GetParam();
    start(withSolidPage(failureCase.settings));
    ScanParameterRecord record = previewRecord(failureCase.useFeeder);
    std::vector<std::uint8_t> buffer = untouchedBuffer(record);
    // Counted after the record is prepared, so feeder centring is not part of the run.
    const qsizetype callsBeforeRun = calls().size();

    EXPECT_EQ(RunScan(m_driver, m_colour, record, CopyScanGeometry(record), buffer), failureCase.result);

    const QList<DriverCall> run = calls().mid(callsBeforeRun);
    EXPECT_EQ(sequence(run), sequence(failureCase.calls));
    ASSERT_FALSE(run.isEmpty());
    // A logged result of 0 marks the failed call, so the run must end there and make no later
    // calls.
    EXPECT_EQ(run.back().result(), 0) << "the sequence ends at the call that failed";
    for (int line = 0; line < kPreviewLines; ++line) {
        if (line < failureCase.linesRead)
            ASSERT_TRUE(lineHoldsPage(buffer, line)) << "line " << line;
        else
            ASSERT_TRUE(lineUntouched(buffer, line)) << "line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FailingCalls, FailureTest,
    ::testing::Values(
        FailureCase{"FeederQuery", "SourceFlags=0\nFail=GetADFStatus\n", true, ScanFeederQueryFailed,
                    {kFeederQuery}, 0},
        FailureCase{"Parameters", "Fail=SetScanParameter\n", false, ScanParametersRefused,
                    {QStringLiteral("SetScanParameter")}, 0},
        FailureCase{"Start", "Fail=StartScan\n", false, ScanStartFailed, scanCalls(0, false), 0},
        FailureCase{"ReadOfFirstLine", "Fail=ReadScan\nFailAtLine=0\n", false, ScanReadFailed, scanCalls(1, false), 0},
        FailureCase{"ReadOfLine5", "Fail=ReadScan\nFailAtLine=5\n", false, ScanReadFailed, scanCalls(6, false), 5},
        FailureCase{"ReadOfLastLine", "Fail=ReadScan\nFailAtLine=1168\n", false, ScanReadFailed,
                    scanCalls(kPreviewLines, false), kPreviewLines - 1},
        FailureCase{"Stop", "Fail=StopScan\n", false, ScanStopFailed, scanCalls(kPreviewLines, true), kPreviewLines}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewScanTest, RefusesAPageThatOutgrewItsBufferBeforeTheScannerStarts)
{
    start(withSolidPage({}));
    ScanParameterRecord record = previewRecord(false);
    const ImageGeometry geometry = CopyScanGeometry(record);
    // The page buffer, followed by a line of guard bytes that no scan may reach.
    std::vector<std::uint8_t> memory(pageBytes(geometry) + kPreviewLineBytes, kUntouched);
    const std::span<std::uint8_t> pageBuffer(memory.data(), pageBytes(geometry));
    const auto allUntouched = [&memory] {
        return std::all_of(memory.begin(), memory.end(), [](std::uint8_t byte) { return byte == kUntouched; });
    };

    // As a driver that rewrites the record in SetScanParameter would leave it.
    record.setLines(kPreviewLines + 1);
    EXPECT_EQ(RunScan(m_driver, m_colour, record, geometry, pageBuffer), ScanReadFailed);
    // The parameters and three gamma tables are sent, but StartScan must not be, and no byte of
    // memory may change.
    EXPECT_EQ(sequence(calls()), sequence(scanCalls(0, false).mid(0, 4)));
    EXPECT_TRUE(allUntouched());

    // One byte short is short.
    record = previewRecord(false);
    const qsizetype callsBefore = calls().size();
    // Exact size with the unchanged record, minus one byte, must also be refused before StartScan.
    EXPECT_EQ(RunScan(m_driver, m_colour, record, geometry, pageBuffer.first(pageBuffer.size() - 1)), ScanReadFailed);
    EXPECT_TRUE(callsNamed(calls().mid(callsBefore), QStringLiteral("StartScan")).isEmpty());
    EXPECT_TRUE(allUntouched());
}

// --- The status report ---------------------------------------------------------

TEST_F(PreviewScanTest, ReadsTheScannerStatus)
{
    // Each settings value reaches its own field: address, type, scan mode, error code.
    start("StatusAddress=2\nStatusType=255\nStatusScanMode=7\nStatusErrorCode=-3\n");
    EXPECT_EQ(readScannerStatus(m_driver), (ScannerStatus{2, 255, 7, -3}));
}

TEST_F(PreviewScanTest, StatusIsZeroWhenTheDriverCannotTell)
{
    start("StatusAddress=2\nStatusType=5\nStatusScanMode=7\nStatusErrorCode=-3\nFail=GetScannerStatusEx\n");
    // A failing status call yields a zero-initialised status, not partial values.
    EXPECT_EQ(readScannerStatus(m_driver), ScannerStatus{});
}

struct ReportCase {
    const char* name;
    QByteArray scannerIni;  // empty: no file
    ScannerStatus status;
    const char* expected;
};

TEST(StatusReportText, FormatsTheValuesAndAppendsTheErrorText)
{
    const QByteArray languageFile = "[English]\nErr-3=Lamp failure\nErr0=No error\n[Deutsch]\nErr7=Papierstau\n";
    // The text for a code comes from key Err<code> in the section of the given language. A missing
    // key or missing file leaves the line after the values empty. The values line ends with a
    // space, then a newline.
    const std::array cases{
        ReportCase{"error text found", languageFile, {2, 5, 7, -3},
                   "Get scanner status\nAddress: 2, Type: 5, ScanMode: 7, ErrorCode: -3 \nLamp failure"},
        ReportCase{"byte values as numbers", languageFile, {255, 128, 0, 0},
                   "Get scanner status\nAddress: 255, Type: 128, ScanMode: 0, ErrorCode: 0 \nNo error"},
        ReportCase{"text only in another language", languageFile, {0, 0, 0, 7},
                   "Get scanner status\nAddress: 0, Type: 0, ScanMode: 0, ErrorCode: 7 \n"},
        ReportCase{"no language file", {}, {1, 2, 3, -3},
                   "Get scanner status\nAddress: 1, Type: 2, ScanMode: 3, ErrorCode: -3 \n"},
    };
    for (const ReportCase& report : cases) {
        test::TemporaryFolder folder;
        if (!report.scannerIni.isEmpty())
            test::writeFile(i18n::scannerIniPath(folder.path()), report.scannerIni);
        EXPECT_EQ(statusReportText(report.status, i18n::scannerIniPath(folder.path()), QStringLiteral("English")),
                  QString::fromUtf8(report.expected))
            << report.name;
    }
}

// --- The page buffer -------------------------------------------------------------

TEST(PageBuffer, HoldsTheWholePageZeroed)
{
    const std::size_t size = pageBytes({824, 1169, 2472});
    // 1169 lines of 2472 bytes.
    ASSERT_EQ(size, std::size_t{2889768});

    PageBuffer buffer = PageBuffer::allocate(size);

    ASSERT_FALSE(buffer.isNull());
    EXPECT_EQ(buffer.size(), size);
    EXPECT_EQ(buffer.bytes().size(), size);
    EXPECT_TRUE(std::all_of(buffer.bytes().begin(), buffer.bytes().end(), [](std::uint8_t byte) { return byte == 0; }));
}

TEST(PageBuffer, IsNullWhenThereIsNothingToHoldOrNoMemory)
{
    // Zero bytes yields a null buffer instead of an empty allocation.
    EXPECT_TRUE(PageBuffer::allocate(0).isNull());

    // A request this large cannot be met, and the failed buffer reports size 0 and no bytes.
    const PageBuffer impossible = PageBuffer::allocate(std::numeric_limits<std::size_t>::max() / 2);
    EXPECT_TRUE(impossible.isNull());
    EXPECT_EQ(impossible.size(), 0u);
    EXPECT_TRUE(impossible.bytes().empty());
}

TEST(PageBuffer, MovesItsMemoryAndLeavesNothingBehind)
{
    PageBuffer scanned = PageBuffer::allocate(2472);
    const std::uint8_t* const memory = scanned.data();

    // The move hands over the same memory and leaves the source null and empty.
    PageBuffer kept = std::move(scanned);
    EXPECT_EQ(kept.data(), memory);
    EXPECT_EQ(kept.size(), 2472u);
    EXPECT_TRUE(scanned.isNull());
    EXPECT_EQ(scanned.size(), 0u);
    EXPECT_TRUE(scanned.bytes().empty());

    // Releasing the previous page, as the next scan does first.
    kept = PageBuffer();
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(kept.size(), 0u);
}

TEST(PageBuffer, FailureTextNamesTheSize)
{
    // The size appears as plain digits, without grouping.
    EXPECT_EQ(pageBufferFailureText(2889768),
              QStringLiteral("Not enough memory for the scanned page (2889768 bytes)."));
}

} // namespace
} // namespace tintovar::scanner
