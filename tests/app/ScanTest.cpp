/*
 * End-to-end scan tests for the main dialog, run against a sample flatbed driver whose replies are
 * set through driver settings before `start`. Each test starts the dialog on a scanner, calls
 * `scan()`, then checks what reached the user. That covers the shown messages, the scanned and
 * adjusted images, which controls are enabled, the calls written to the driver log and the values
 * file written on close. The `Scanning` fixture switches colour conversion off and reports a ready
 * lamp, so each test only changes what it is about. Parameterised suites cover each failing driver
 * entry point and several saved values files.
 */
#include "MainDialogFixture.h"

#include "DriverLog.h"
#include "imaging/ImageRoutines.h"
#include "imaging/PreviewFrame.h"
#include "imaging/ToneTable.h"
#include "scanner/ScanProgressNotice.h"
#include "scanner/WarmUpDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace tintovar::test {
namespace {

// Control ids that stay disabled until a picture exists. The sliders and their boxes are
// 1021–1024, 1030 and 1045–1049, then Add (1019), Reset (1066) and the preset combo (1012). Delete
// (1042) is left out because it also needs a preset to exist.
constexpr int adjustmentAndPresetControls[] = {1021, 1022, 1023, 1024, 1030, 1045, 1046,
                                               1047, 1048, 1049, 1019, 1066, 1012};

// The five slider positions: brightness, contrast, highlight, shadow, gamma.
std::array<int, 5> sliderPositions(const MainDialogFixture& fixture)
{
    // Read in the order the expected arrays in `RestoreCase` use, so a whole array can be compared
    // in one step.
    return {fixture.control<QSlider>(1021)->value(), fixture.control<QSlider>(1022)->value(),
            fixture.control<QSlider>(1023)->value(), fixture.control<QSlider>(1024)->value(),
            fixture.control<QSlider>(1030)->value()};
}

// Texts of the five boxes paired with the sliders, in the same order as `sliderPositions`.
std::array<QString, 5> boxTexts(const MainDialogFixture& fixture)
{
    return {fixture.control<QLineEdit>(1045)->text(), fixture.control<QLineEdit>(1046)->text(),
            fixture.control<QLineEdit>(1047)->text(), fixture.control<QLineEdit>(1048)->text(),
            fixture.control<QLineEdit>(1049)->text()};
}

// Two images match only if their sizes agree and every byte of `left`'s pixel buffer equals the
// byte at the same offset in `right`.
bool sameBytes(const imaging::DibImage& left, const imaging::DibImage& right)
{
    return left.width() == right.width() && left.height() == right.height()
           && std::equal(left.pixels(), left.pixels() + left.sizeInBytes(), right.pixels());
}

// Fixture for scan tests, giving a plain scan path with no colour conversion and no lamp warm-up.
class Scanning : public MainDialogFixture {
protected:
    // A `LampStatus` of "1" makes the first lamp query report a ready lamp, so `lampWaits` stays 0
    // unless a test sets its own sequence.
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        setApplyIcc(flatbedFolder(), false);
        setDriverSetting(flatbedFolder(), "LampStatus", "1");
    }
};

// With a neutral start, a scan yields an 824 by 1169 page that the tone tables leave untouched,
// and it enables the adjustment and preset controls.
TEST_F(Scanning, AScanShowsThePageAndEnablesTheControls)
{
    ASSERT_TRUE(start(0));
    scan();

    // No message at all means the scan path raised neither a lamp nor a driver failure.
    EXPECT_TRUE(messages.shown.isEmpty());
    const imaging::DibImage& original = dialog->originalImage();
    ASSERT_FALSE(original.isNull());
    EXPECT_EQ(original.width(), 824);
    EXPECT_EQ(original.height(), 1169);
    // Neutral values leave the picture as scanned.
    EXPECT_TRUE(sameBytes(dialog->adjustedImage(), original));
    for (int id : adjustmentAndPresetControls)
        EXPECT_TRUE(platform::controlById(*dialog, id)->isEnabled()) << "control " << id;
    // Delete stays disabled because the sample preset file holds no presets.
    EXPECT_FALSE(platform::controlById(*dialog, 1042)->isEnabled()) << "Delete without presets";
    // After a scan the preset combo selects its first entry, "None", where it showed no selection
    // (-1) at start.
    EXPECT_EQ(control<QComboBox>(1012)->currentIndex(), 0);
    // The ready lamp from `SetUp` means the dialog never waited for warm-up.
    EXPECT_EQ(lampWaits, 0);

    // Button 2 closes the dialog, which writes the values file, so the scan count can then be read
    // from disk.
    QTest::mouseClick(control<QPushButton>(2), Qt::LeftButton);
    EXPECT_TRUE(readFile(flatbedFolder() + "TintovarValue.ini").contains("ScanTimes=1\n"));
}

// The left frame must show the scanned page itself, never a copy that adjustments or colour
// conversion rewrite.
TEST_F(Scanning, TheLeftFrameShowsThePageAsScannedThroughEveryRebuild)
{
    setApplyIcc(flatbedFolder(), false);
    ASSERT_TRUE(start(0));
    dialog->show();
    scan();

    // Control 1009 is the left preview frame. Its image pointer must be the dialog's original
    // image, not an equal copy.
    auto* leftFrame = control<imaging::PreviewFrame>(1009);
    ASSERT_EQ(leftFrame->image(), &dialog->originalImage());
    // Lets the pending paint run so `scaledPicture` holds the picture drawn for the fresh scan.
    QApplication::processEvents();
    // `copy()` detaches the snapshot, so later repaints of the frame cannot change what it is
    // compared with.
    const QImage pictureAtScan = leftFrame->scaledPicture().copy();
    const QByteArray pageAtScan(reinterpret_cast<const char*>(dialog->originalImage().pixels()),
                                static_cast<qsizetype>(dialog->originalImage().sizeInBytes()));
    ASSERT_FALSE(pictureAtScan.isNull());

    // Sliders, a box, Reset and the conversion switched on and off again.
    control<QSlider>(1021)->setFocus();
    // Five PageUp presses move the brightness slider up by five page steps, changing the adjusted
    // image.
    for (int step = 0; step < 5; ++step)
        QTest::keyClick(control<QSlider>(1021), Qt::Key_PageUp);
    // Replaces the shadow box text with "40" as a user would type it.
    control<QLineEdit>(1048)->selectAll();
    QTest::keyClicks(control<QLineEdit>(1048), "40");
    // Control 1075 is the colour conversion checkbox. It is ticked before Reset (1066) and
    // unticked after, so both rebuild paths run.
    QTest::mouseClick(control<QCheckBox>(1075), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(1066), Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>(1075), Qt::LeftButton);
    leftFrame->repaint();

    // Every rebuild must have left both the frame's pointer and the page bytes exactly as they
    // were at scan time.
    EXPECT_EQ(leftFrame->image(), &dialog->originalImage());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dialog->originalImage().pixels()),
                         static_cast<qsizetype>(dialog->originalImage().sizeInBytes())),
              pageAtScan);
    EXPECT_EQ(leftFrame->scaledPicture(), pictureAtScan);
    // Control 1010, the right frame, must show a separate image that the adjustments can change.
    EXPECT_NE(control<imaging::PreviewFrame>(1010)->image(), leftFrame->image());
}

// Checks the order of driver calls for one flatbed scan, the page geometry sent in the 69-byte
// parameter record and the three tone tables.
TEST_F(Scanning, TheDriverIsAskedForTheA4PreviewWithNeutralTables)
{
    const QString log = logDriverCalls(flatbedFolder());
    ASSERT_TRUE(start(0));
    scan();

    const QList<DriverCall> calls = readDriverLog(log);
    const QStringList names = callNames(calls);
    // The log also holds start-up calls, so the scan sequence is checked from the first
    // `StartScanJob` onward.
    const int jobStart = names.indexOf("StartScanJob");
    ASSERT_GE(jobStart, 0);
    // Three `SetGammaTable` calls sit between the parameters and `StartScan`, one for each colour
    // table the driver takes.
    EXPECT_EQ(names.mid(jobStart, 6),
              (QStringList{"StartScanJob", "SetScanParameter", "SetGammaTable", "SetGammaTable",
                           "SetGammaTable", "StartScan"}));
    // One `ReadScan` per line of the 1169-line page.
    EXPECT_EQ(names.count("ReadScan"), 1169);
    // Only `StopScan` then `EndScanJob` may follow the last line read.
    EXPECT_EQ(names.mid(names.lastIndexOf("ReadScan") + 1), (QStringList{"StopScan", "EndScanJob"}));

    const QByteArray record = callsNamed(calls, "SetScanParameter").first().bytes("record");
    ASSERT_EQ(record.size(), 69);
    // Reads a little-endian 16-bit field: the byte at `offset` is the low half and the next byte
    // is the high half.
    const auto u16 = [&](int offset) {
        return static_cast<std::uint8_t>(record[offset])
               | static_cast<std::uint8_t>(record[offset + 1]) << 8;
    };
    EXPECT_EQ(u16(4), 2478);   // Width, 1/300 inch
    EXPECT_EQ(u16(6), 3507);   // Length
    EXPECT_EQ(u16(8), 824);    // PixelsPerLine
    EXPECT_EQ(u16(10), 1169);  // Lines
    EXPECT_EQ(u16(32), 100);
    EXPECT_EQ(u16(34), 100);

    // Neutral sliders must produce identity tables, compared as 256 raw bytes per table.
    const imaging::ToneTable identity = imaging::identityToneTable();
    const QByteArray identityBytes(reinterpret_cast<const char*>(identity.data()), 256);
    for (const DriverCall& call : callsNamed(calls, "SetGammaTable"))
        EXPECT_EQ(call.bytes("table"), identityBytes);
}

// A lamp reported off is switched on, and a warm-up notice holds the dialog disabled until the
// lamp reports ready.
TEST_F(Scanning, ALampThatIsOffIsSwitchedOnAndTheNoticeShowsWhileItWarms)
{
    const QString log = logDriverCalls(flatbedFolder());
    // Successive lamp queries answer 0, 2, 3 and then 1, which the expectations below pair with
    // three waits before the ready answer.
    setDriverSetting(flatbedFolder(), "LampStatus", "0,2,3,1");
    QStringList noticeTexts;
    // Runs during each wait, so the notice and the disabled dialog are checked while the wait is
    // in progress rather than afterwards.
    duringLampWait = [&] {
        auto* notice = dialog->findChild<scanner::CWarmUpDlg*>();
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_FALSE(dialog->isEnabled()) << "no input while the lamp warms";
        // Collects the title and label of every wait's notice. Only the first pair is compared
        // below.
        noticeTexts << notice->windowTitle() << platform::control<QLabel>(*notice, 1025)->text();
    };
    ASSERT_TRUE(start(0));
    dialog->show();
    scan();

    EXPECT_EQ(lampWaits, 3);
    EXPECT_EQ(noticeTexts.mid(0, 2), (QStringList{"WarmUP", "Warming Up"}));
    // Once the lamp is ready the notice must be destroyed, not just hidden, because `findChild`
    // would still find a hidden one.
    EXPECT_EQ(dialog->findChild<scanner::CWarmUpDlg*>(), nullptr) << "the notice is gone";
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(callNames(readDriverLog(log)).contains("LampOn"));
    EXPECT_FALSE(dialog->originalImage().isNull());
}

// A scan long enough to show the progress notice must remove it again when the scan ends.
TEST_F(Scanning, TheProgressNoticeOfASlowScanGoesWithTheScan)
{
    ASSERT_TRUE(start(0));
    // A delay of 0 shows the progress notice at once, so even the quick sample scan goes through
    // the notice path.
    dialog->setScanProgressDelay(0);
    dialog->show();
    scan();
    EXPECT_FALSE(dialog->originalImage().isNull());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(dialog->findChild<scanner::ScanProgressNotice*>(), nullptr);
}

// A failing lamp query stops the scan before anything is enabled or counted.
TEST_F(Scanning, AFailingLampQueryReportsTheStatusAndChangesNothing)
{
    setDriverSetting(flatbedFolder(), "Fail", "GetLightStatus");
    ASSERT_TRUE(start(0));
    scan();

    ASSERT_EQ(messages.shown.size(), 1);
    // The status text starts with a fixed heading and an address line whose values this test does
    // not set.
    EXPECT_TRUE(messages.shown[0].text.startsWith("Get scanner status\nAddress: "));
    EXPECT_EQ(messages.shown[0].caption, "Scanner");
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Exclamation);
    for (int id : adjustmentAndPresetControls)
        EXPECT_FALSE(platform::controlById(*dialog, id)->isEnabled()) << "control " << id;
    QTest::mouseClick(control<QPushButton>(2), Qt::LeftButton);
    // The scan count saved on close stays 0, because the failed attempt is not counted as a scan.
    EXPECT_TRUE(readFile(flatbedFolder() + "TintovarValue.ini").contains("ScanTimes=0\n"));
}

// One parameter case: the driver entry point made to fail, and whether a page is expected to exist
// afterwards.
struct DriverFailure {
    const char* entryPoint;
    bool pageShown;
};

void PrintTo(const DriverFailure& failure, std::ostream* out)
{
    *out << failure.entryPoint;
}

class FailingDriverCall : public Scanning, public testing::WithParamInterface<DriverFailure> {};

// Any failing scan call gives exactly one status report and leaves the dialog's main controls
// usable.
TEST_P(FailingDriverCall, ShowsTheStatusReportOnceAndLeavesTheProgramUsable)
{
    setDriverSetting(flatbedFolder(), "Fail", GetParam().entryPoint);
    // `FailAtLine` sets the line at which a failure is injected, and the status fields below
    // chosen values that must appear in the report.
    setDriverSetting(flatbedFolder(), "FailAtLine", "100");
    setDriverSetting(flatbedFolder(), "StatusAddress", "3");
    setDriverSetting(flatbedFolder(), "StatusType", "4");
    setDriverSetting(flatbedFolder(), "StatusScanMode", "5");
    setDriverSetting(flatbedFolder(), "StatusErrorCode", "2");
    ASSERT_TRUE(start(0));
    scan();

    ASSERT_EQ(messages.shown.size(), 1);
    // The four status fields appear in the text in the order Address, Type, ScanMode, ErrorCode,
    // and ErrorCode 2 adds its own explanation line.
    EXPECT_EQ(messages.shown[0].text,
              "Get scanner status\nAddress: 3, Type: 4, ScanMode: 5, ErrorCode: 2 \n"
              "Paper jam in the document feeder.");
    EXPECT_EQ(messages.shown[0].caption, "Scanner");
    // In every listed case no page is kept, so the original image stays null.
    EXPECT_EQ(dialog->originalImage().isNull(), !GetParam().pageShown);
    for (int id : {2, 1002, 1021, 1045, 1066, 1012})
        EXPECT_TRUE(platform::controlById(*dialog, id)->isEnabled()) << "control " << id;

    // The program goes on: a slider move with no picture does nothing harmful.
    QTest::keyClick(control<QSlider>(1021), Qt::Key_Right);
    // One Right press moves brightness from 0 to 1. The box must follow even with no picture to
    // adjust.
    EXPECT_EQ(control<QLineEdit>(1045)->text(), "1");
    EXPECT_EQ(dialog->adjustedImage().isNull(), !GetParam().pageShown);
}

// One instance per entry point. A `ReadScan` failure happens partway into the page, at the line
// set above.
INSTANTIATE_TEST_SUITE_P(EntryPoints, FailingDriverCall,
                         testing::Values(DriverFailure{"SetScanParameter", false},
                                         DriverFailure{"StartScan", false},
                                         DriverFailure{"ReadScan", false},
                                         DriverFailure{"StopScan", false}));

// A scanner that reports only a feeder and no paper gets one error message, and no scan parameters
// are ever sent.
TEST_F(Scanning, AnEmptyFeederOnAFeederOnlyScannerIsSaidAndNothingElse)
{
    setDriverSetting(flatbedFolder(), "SourceFlags", "0");
    setDriverSetting(flatbedFolder(), "FeederPaper", "0");
    const QString log = logDriverCalls(flatbedFolder());
    ASSERT_TRUE(start(0));
    scan();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "No paper in Auto Document Feeder");
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].caption, "Scanner");
    // The check happens before parameters are sent, so the driver never starts a job.
    EXPECT_FALSE(callNames(readDriverLog(log)).contains("SetScanParameter"));
    EXPECT_FALSE(platform::controlById(*dialog, 1021)->isEnabled());
}

// On the second sample scanner, which has both a feeder and a flatbed, an empty feeder leads to a
// flatbed scan.
TEST_F(Scanning, TheFlatbedIsUsedWhenTheFeederOfATwinScannerIsEmpty)
{
    const QString folder = scannerFolder(sample::twinScanner());
    setApplyIcc(folder, false);
    const QString log = logDriverCalls(folder);
    // Index 1 chooses the second scanner in the list, the twin scanner whose folder is set up
    // above.
    ASSERT_TRUE(start(1));
    scan();
    const QByteArray record =
        callsNamed(readDriverLog(log), "SetScanParameter").first().bytes("record");
    ASSERT_EQ(record.size(), 69);
    // Record bytes read singly, with labels naming the field each one fills.
    EXPECT_EQ(record[13], 0) << "Source";
    EXPECT_EQ(record[0], 0) << "Left";
    EXPECT_EQ(record[12], 4) << "ModeCode";
}

// --- The values of the last run -------------------------------------------

struct RestoreCase {
    const char* name;
    const char* valuesFile;
    std::array<int, 5> positions;  // brightness, contrast, highlight, shadow, gamma
    std::array<const char*, 5> texts;
};

void PrintTo(const RestoreCase& restore, std::ostream* out)
{
    *out << restore.name;
}

class FirstScan : public Scanning, public testing::WithParamInterface<RestoreCase> {};

// The first scan restores slider and box values from the values file saved by the last run, and
// the right frame is rebuilt from them.
TEST_P(FirstScan, BringsBackTheValuesTheLastRunSaved)
{
    // An empty `valuesFile` means no file is written, so the dialog starts without one.
    if (*GetParam().valuesFile != '\0')
        writeFile(flatbedFolder() + "TintovarValue.ini", GetParam().valuesFile);
    ASSERT_TRUE(start(0));
    scan();
    EXPECT_EQ(sliderPositions(*this), GetParam().positions);
    const std::array<QString, 5> expectedTexts = {
        GetParam().texts[0], GetParam().texts[1], GetParam().texts[2], GetParam().texts[3],
        GetParam().texts[4]};
    EXPECT_EQ(boxTexts(*this), expectedTexts);

    // The right frame follows the restored values.
    imaging::ToneTable table;
    const auto& p = GetParam().positions;
    // Builds the expected table as the dialog should. Slider positions are shifted by 100 for
    // brightness and contrast, and gamma is passed as position times 10, so a position of 10
    // becomes 100.0.
    imaging::BuildToneTable(table, p[0] + 100, p[1] + 100, p[2], p[3], p[4] * 10.0f);
    imaging::DibImage expected;
    ASSERT_TRUE(imaging::mapThroughToneTable(dialog->sourceImage(), table, expected));
    EXPECT_TRUE(sameBytes(dialog->adjustedImage(), expected));
}

// Cases: no file; a scan count of 0, which ignores the stored values; a negative brightness
// restored as it is; a missing gamma, which leaves the slider at its minimum of 1 shown as "0.1";
// and a highlight of 400, which ends at 255.
INSTANTIATE_TEST_SUITE_P(
    ValuesFiles, FirstScan,
    testing::Values(
        RestoreCase{"NoFile", "", {0, 0, 255, 0, 10}, {"0", "0", "255", "0", "1.0"}},
        RestoreCase{"NoEarlierScan",
                    "[SaveCustom]\nScanTimes=0\nBrightness=40\nContrast=20\nGamma=20\n",
                    {0, 0, 255, 0, 10},
                    {"0", "0", "255", "0", "1.0"}},
        RestoreCase{"NegativeBrightness",
                    "[SaveCustom]\nScanTimes=1\nBrightness=-35\nContrast=12\nHighlight=200\n"
                    "Shadow=20\nGamma=25\n",
                    {-35, 12, 200, 20, 25},
                    {"-35", "12", "200", "20", "2.5"}},
        RestoreCase{"MissingGamma",
                    "[SaveCustom]\nScanTimes=1\nBrightness=0\nContrast=0\nHighlight=255\nShadow=0\n",
                    {0, 0, 255, 0, 1},
                    {"0", "0", "255", "0", "0.1"}},
        RestoreCase{"HighlightOutOfRange",
                    "[SaveCustom]\nScanTimes=2\nBrightness=0\nContrast=0\nHighlight=400\n"
                    "Shadow=0\nGamma=10\n",
                    {0, 0, 255, 0, 10},
                    {"0", "0", "255", "0", "1.0"}}));

// Stored values are applied only by the first scan, so a second scan keeps a value the user
// changed in between.
TEST_F(Scanning, ALaterScanKeepsWhatTheControlsShow)
{
    writeFile(flatbedFolder() + "TintovarValue.ini",
              "[SaveCustom]\nScanTimes=1\nBrightness=30\nContrast=0\nHighlight=255\nShadow=0\n"
              "Gamma=10\n");
    ASSERT_TRUE(start(0));
    scan();
    QTest::keyClick(control<QSlider>(1021), Qt::Key_Left);
    scan();
    // Brightness was restored to 30 and moved left once. 29 proves the second scan did not reload
    // 30.
    EXPECT_EQ(control<QSlider>(1021)->value(), 29);
    EXPECT_EQ(control<QLineEdit>(1045)->text(), "29");
}

} // namespace
} // namespace tintovar::test
