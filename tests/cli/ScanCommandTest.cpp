/*
 * Runs tintovar-scan as a separate process on the sample scanners of the fixture's installation
 * and checks its pages, exit codes, error text and the calls its sample driver logs. runScan
 * prefixes --root with the fixture's root; before a run, writePresets and setDriverSetting shape
 * the presets and the driver's behaviour, and afterwards callsOf reads back the names of the
 * logged driver calls. Some tests also drive the main dialog in this process, and the command's
 * page must match the dialog's frame pixel for pixel. The cases cover listing, geometry, feeder
 * jobs, driver failures, outputs that cannot be written or overflow, signals, lamp warm-up,
 * progress and argument errors.
 */
#include "CommandRun.h"
#include "DriverLog.h"
#include "MainDialogFixture.h"

#include "colour/ColourLink.h"
#include "imaging/DibImage.h"
#include "platform/ProfileFile.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace tintovar::test {
namespace {

// A table no adjustment values build: every level inverted.
QByteArray invertedTable()
{
    // Level 0 becomes 255 and 255 becomes 0.
    QByteArray table(256, '\0');
    for (int level = 0; level < 256; ++level)
        table[level] = static_cast<char>(255 - level);
    return table;
}

// A table that lifts the shadows: a curve the preview shows plainly.
QByteArray liftingTable()
{
    QByteArray table(256, '\0');
    // 64 + level * 191 / 255 maps 0 to 64, 128 to 159 and 255 to 255.
    for (int level = 0; level < 256; ++level)
        table[level] = static_cast<char>(64 + level * 191 / 255);
    return table;
}

// A dialog's picture (bottom-up, blue first) as a top-down RGB image.
QImage imageOf(const imaging::DibImage& picture)
{
    // The source rows are stored bottom-up, so output line y comes from row height - 1 - y; within
    // each pixel the first and third bytes are swapped.
    QImage image(picture.width(), picture.height(), QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* source = picture.row(picture.height() - 1 - y);
        uchar* target = image.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            target[x * 3] = source[x * 3 + 2];
            target[x * 3 + 1] = source[x * 3 + 1];
            target[x * 3 + 2] = source[x * 3];
        }
    }
    return image;
}

// The sample installation, scanned from the command line: tintovar-scan run
// as a process, with no display, on the sample scanners.
class ScanCommand : public MainDialogFixture {
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        // The lamp is ready at once, unless a test says otherwise.
        setDriverSetting(flatbedFolder(), "LampStatus", "1");
    }

    QString twinFolder() const { return scannerFolder(sample::twinScanner()); }
    QString output(const QString& name) const { return outputs.filePath(name); }

    CommandResult runScan(QStringList arguments, CommandSetup setup = {})
    {
        // The order is --root first, then the call's own arguments, then any arguments already in
        // setup.
        setup.arguments = QStringList{"--root", root.path()} + arguments + setup.arguments;
        return runProgram("tintovar-scan", setup);
    }

    // A preset file with these tables, and their values in the values file.
    void writePresets(const QString& folder, const QList<QByteArray>& tables, const QStringList& valueSections = {})
    {
        // Keeps the first 768 bytes of the existing file and replaces everything after them with
        // the given 256-byte tables, so tables from an earlier call do not pile up.
        QByteArray contents = readFile(folder + "hueset.qzc").first(768);
        for (const QByteArray& table : tables)
            contents += table;
        writeFile(folder + "hueset.qzc", contents);
        for (const QString& section : valueSections)
            writeFile(folder + "TintovarValue.ini", readFile(folder + "TintovarValue.ini") + section.toUtf8());
    }

    // The driver's calls, by name.
    QStringList callsOf(const QString& log) const { return callNames(readDriverLog(log)); }

    TemporaryFolder outputs;
};

TEST_F(ScanCommand, ListsEveryScannerWithItsSourcesAndItsPresets)
{
    // Two tables with their value sections for the ADF scanner; the listing shows them as Vorgabe
    // 1 and 2, with stored gamma 18 printed as 1.8 and 10 as 1.0.
    writePresets(twinFolder(), {invertedTable(), liftingTable()},
                 {"[Custom 1]\nBrightness=10\nContrast=-5\nHighlight=250\nShadow=3\nGamma=18\n",
                  "[Custom 2]\nBrightness=0\nContrast=0\nHighlight=255\nShadow=0\nGamma=10\n"});

    CommandSetup withSane;
    // kOpensSaneDevice goes into the child's environment, and with it the SANE device is listed
    // after the two samples.
    withSane.environment << kOpensSaneDevice;
    const CommandResult result = runScan({"--list"}, withSane);

    ASSERT_EQ(result.exitCode, 0) << result;
    const QString sampleScanners = QStringLiteral("Tintovar Flatbed\n"
                                            "  folder:  %1\n"
                                            "  sources: flatbed\n"
                                            "  presets: none\n"
                                            "Tintovar Flatbed ADF\n"
                                            "  folder:  %2\n"
                                            "  sources: flatbed, feeder\n"
                                            "  presets:\n"
                                            "     1  Vorgabe 1  brightness 10, contrast -5, highlight 250, shadow 3, "
                                            "gamma 1.8\n"
                                            "     2  Vorgabe 2  brightness 0, contrast 0, highlight 255, shadow 0, "
                                            "gamma 1.0\n")
                                       .arg(flatbedFolder(), twinFolder());
    const QString saneDevice = QStringLiteral("SANE Test Device\n"
                                              "  folder:  %1\n"
                                              "  sources: flatbed, feeder\n"
                                              "  presets: none\n")
                                   .arg(scannerFolder(sample::saneTestScanner()));
    EXPECT_EQ(QString::fromUtf8(result.out), sampleScanners + saneDevice);
    EXPECT_EQ(result.errors, "");

    // The same without the SANE device, with every check of the build on.
    ASSERT_TRUE(QDir(scannerFolder(sample::saneTestScanner())).removeRecursively());
    // No kOpensSaneDevice this time, and the SANE scanner's folder is gone, so only the samples
    // are listed.
    const CommandResult samplesOnly = runScan({"--list"});
    ASSERT_EQ(samplesOnly.exitCode, 0) << samplesOnly;
    EXPECT_EQ(QString::fromUtf8(samplesOnly.out), sampleScanners);
}

TEST_F(ScanCommand, WithoutAScannerItNamesTheFolderSearchedAndHowToChooseAnother)
{
    const TemporaryFolder empty;
    // The empty root is given once by --root and once through TINTOVAR_ROOT; both runs must exit
    // with 3 and print one line that names root + twain_32/ and mentions --root DIR.
    const CommandResult listed = runProgram("tintovar-scan", {{"--root", empty.path(), "--list"}});
    const CommandResult scanned = runProgram("tintovar-scan", {{"-o", output("page.png")},
                                                               {"TINTOVAR_ROOT=" + empty.path()}});

    for (const CommandResult& result : {listed, scanned}) {
        EXPECT_EQ(result.exitCode, 3) << result;
        EXPECT_TRUE(result.errors.startsWith("tintovar-scan: No scanner found in " + empty.path() + "twain_32/"))
            << result;
        EXPECT_TRUE(result.errors.contains("--root DIR")) << result;
        EXPECT_EQ(result.errors.count('\n'), 1) << result;
    }
    EXPECT_TRUE(filesIn(outputs.path()).isEmpty());
}

// The page the command writes is the one the main dialog's right-hand frame
// shows after the same scan, pixel for pixel: at the preview's 100 dpi the
// two scan the same page.
TEST_F(ScanCommand, WritesThePageAsTheRightHandFrameShowsAPreset)
{
    writePresets(flatbedFolder(), {liftingTable(), invertedTable()});
    ASSERT_TRUE(start(0));
    dialog->show();
    scan();
    // The preset box, found by its control id; two Down presses move it to index 2, which the
    // command selects with --preset 2.
    QComboBox* presets = control<QComboBox>(1012);
    presets->setFocus();
    QTest::keyClick(presets, Qt::Key_Down);
    QTest::keyClick(presets, Qt::Key_Down);
    ASSERT_EQ(presets->currentIndex(), 2);
    const QImage frame = imageOf(dialog->presetImage());
    ASSERT_FALSE(frame.isNull());

    // With -o - the page goes to standard output as PNM, which imageFromBytes decodes.
    const CommandResult result = runScan({"--preset", "2", "--resolution", "100", "-o", "-"});

    ASSERT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(firstDifference(imageFromBytes(result.out), frame), "");
}

TEST_F(ScanCommand, WritesThePageAsTheRightHandFrameShowsAdjustmentValues)
{
    // The values the last run closed with come back with the first scan.
    writeFile(flatbedFolder() + "TintovarValue.ini", "[SaveCustom]\nScanTimes=1\nBrightness=-20\nContrast=30\n"
                                                     "Highlight=240\nShadow=10\nGamma=18\n");
    setApplyIcc(flatbedFolder(), false);
    ASSERT_TRUE(start(0));
    dialog->show();
    scan();
    const QImage frame = imageOf(dialog->adjustedImage());
    ASSERT_FALSE(frame.isNull());

    const CommandResult result = runScan({"--brightness", "-20", "--contrast", "30", "--highlight", "240", "--shadow",
                                       "10", "--gamma", "1.8", "--resolution", "100", "-o", "-"});

    ASSERT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(firstDifference(imageFromBytes(result.out), frame), "");
}

// At full resolution: the scanned page through the colour library's
// conversion, then the preset's stored table.
TEST_F(ScanCommand, AFullResolutionPageIsTheScanThroughTheConversionThenThePresetsTable)
{
    writePresets(flatbedFolder(), {liftingTable()});
    // One run without conversion and without a preset, which gives the raw page; one run with
    // preset 1 and the default conversion.
    const CommandResult scanned = runScan({"--icc", "off", "-o", output("scanned.pnm")});
    const CommandResult tuned = runScan({"--preset", "1", "-o", output("tuned.png")});
    ASSERT_EQ(scanned.exitCode, 0) << scanned;
    ASSERT_EQ(tuned.exitCode, 0) << tuned;

    QImage expected = pagesOfFile(output("scanned.pnm")).value(0);
    // The default area and resolution.
    ASSERT_EQ(expected.size(), QSize(2480, 3508));  // A4 at 300 dpi
    colour::ColourLink colour;
    ASSERT_TRUE(colour.LoadColorLibrary(sample::flatbedScanner().productName, flatbedFolder(), colourFolder()))
        << colour.failureText().toStdString();
    const QByteArray table = liftingTable();
    // The expected page is built from the raw one: each line goes through the colour library's
    // conversion, then every byte goes through the preset's table.
    for (int y = 0; y < expected.height(); ++y) {
        uchar* line = expected.scanLine(y);
        colour.convertRow(line, expected.width());
        for (int x = 0; x < expected.width() * 3; ++x)
            line[x] = static_cast<uchar>(table[line[x]]);
    }
    const QImage written = pagesOfFile(output("tuned.png")).value(0);
    EXPECT_EQ(firstDifference(written, expected), "");
    // 11811 dots per metre is the default 300 dpi.
    EXPECT_EQ(written.dotsPerMeterX(), 11811);
}

struct GeometryCase {
    QStringList arguments;
    QSize pixels;
};

TEST_F(ScanCommand, EveryResolutionAndAreaGivesItsPixels)
{
    // The flatbed's lines hold a multiple of 8 pixels.
    const GeometryCase cases[] = {
        {{"--resolution", "150"}, {1240, 1754}},
        {{}, {2480, 3508}},
        {{"--resolution", "600"}, {4960, 7016}},
        {{"--area", "letter", "--resolution", "200"}, {1696, 2200}},
        {{"--area", "100x50", "--resolution", "75"}, {288, 147}},
    };
    for (const GeometryCase& geometry : cases) {
        const CommandResult result = runScan(geometry.arguments + QStringList{"-o", output("page.pnm")});
        ASSERT_EQ(result.exitCode, 0) << geometry.arguments.join(' ').toStdString() << ": " << result;
        QImageReader reader(output("page.pnm"));
        EXPECT_EQ(reader.size(), geometry.pixels) << geometry.arguments.join(' ').toStdString();
    }
}

struct FeederCase {
    QString fileName;
    QStringList files;  // what the three pages make
};

// gtest prints parameters with this function, so a failure names the file instead of dumping the
// struct's bytes.
void PrintTo(const FeederCase& feederCase, std::ostream* out)
{
    *out << feederCase.fileName.toStdString();
}

class ScanFeeder : public ScanCommand, public ::testing::WithParamInterface<FeederCase> {};

TEST_P(ScanFeeder, AllPagesOfTheFeederGoOutAndTheJobIsOne)
{
    const FeederCase& feederCase = GetParam();
    const QString log = logDriverCalls(twinFolder());
    // Three looks into the feeder find paper and the fourth finds it empty, so the job has three
    // pages.
    setDriverSetting(twinFolder(), "FeederPaper", "1,1,1,0");

    // The scanner name is written in lower case, which must still match Tintovar Flatbed ADF.
    const CommandResult result = runScan({"--scanner", "tintovar flatbed adf", "--source", "feeder", "--pages", "all",
                                       "--resolution", "100", "-o", output(feederCase.fileName)});

    ASSERT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(filesIn(outputs.path()), feederCase.files);
    QList<QImage> pages;
    for (const QString& file : feederCase.files)
        pages += pagesOfFile(output(file));
    ASSERT_EQ(pages.size(), 3);
    for (const QImage& page : pages)
        EXPECT_EQ(page.size(), QSize(824, 1169));

    const QStringList calls = callsOf(log);
    // All pages share one job, with one StartScan and one StopScan for each page.
    EXPECT_EQ(calls.count("StartScanJob"), 1);
    EXPECT_EQ(calls.count("EndScanJob"), 1);
    EXPECT_EQ(calls.count("StartScan"), 3);
    EXPECT_EQ(calls.count("StopScan"), 3);
    // The fourth look into the feeder finds it empty and ends the job.
    EXPECT_EQ(calls.mid(calls.lastIndexOf("StopScan") + 1),
              (QStringList{"GetADFStatus", "EndScanJob", "TerminateDriver"}));
}

// TIFF and PNM hold every page in one file; a PNG name gets -001 and onwards, or the width its
// placeholder asks for. The tests are named by index, because the file names contain characters
// that test names cannot.
INSTANTIATE_TEST_SUITE_P(Formats, ScanFeeder,
                         ::testing::Values(FeederCase{"letter.tif", {"letter.tif"}},
                                           FeederCase{"letter.pnm", {"letter.pnm"}},
                                           FeederCase{"page.png", {"page-001.png", "page-002.png", "page-003.png"}},
                                           FeederCase{"page-%02d.png", {"page-01.png", "page-02.png", "page-03.png"}}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(ScanCommand, AFeederDocumentAsPdfHasAPageOfThePagesSizeForEachPage)
{
    // No --source is given: with paper in the feeder the feeder is used, as the source test below
    // shows.
    setDriverSetting(twinFolder(), "FeederPaper", "1,1,1,0");

    const CommandResult result = runScan({"--scanner", "Tintovar Flatbed ADF", "--pages", "all", "--resolution", "100",
                                       "--area", "letter", "-o", output("letter.pdf")});

    ASSERT_EQ(result.exitCode, 0) << result;
    const QString pdf = QString::fromLatin1(readFile(output("letter.pdf")));
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    QStringList boxes;
    for (const QRegularExpressionMatch& match : mediaBox.globalMatch(pdf))
        boxes << match.captured(1) + " x " + match.captured(2);
    // 848 x 1100 pixels at 100 dpi: 610.56 x 792 points.
    EXPECT_EQ(boxes.size(), 3);
    for (const QString& box : boxes) {
        const QStringList sides = box.split(" x ");
        // Points are pixels * 72 / dpi: 848 * 0.72 = 610.56; the tolerance of 0.5 allows for
        // rounded output.
        EXPECT_NEAR(sides.value(0).toDouble(), 610.56, 0.5) << box.toStdString();
        EXPECT_NEAR(sides.value(1).toDouble(), 792.0, 0.5) << box.toStdString();
    }
}

TEST_F(ScanCommand, TakesAsManyFeederPagesAsAskedFor)
{
    const QString log = logDriverCalls(twinFolder());
    setDriverSetting(twinFolder(), "FeederPaper", "1");

    // Two pages asked for: the run stops after the second page even though the feeder has paper,
    // with exactly two StartScan calls.
    const CommandResult result = runScan({"--scanner", "Tintovar Flatbed ADF", "--pages", "2", "--resolution", "100",
                                       "-o", output("two.tif")});

    ASSERT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(pagesOfFile(output("two.tif")).size(), 2);
    EXPECT_EQ(callsOf(log).count("StartScan"), 2);
}

TEST_F(ScanCommand, AFeederThatRunsShortKeepsThePagesScannedAndSaysSo)
{
    // The third look finds the feeder empty, so only 2 of the 3 pages asked for exist.
    setDriverSetting(twinFolder(), "FeederPaper", "1,1,0");

    const CommandResult result = runScan({"--scanner", "Tintovar Flatbed ADF", "--pages", "3", "--resolution", "100",
                                       "-o", output("short.tif")});

    EXPECT_EQ(result.exitCode, 6) << result;
    EXPECT_EQ(result.errors, "tintovar-scan: Tintovar Flatbed ADF: the feeder ran empty after 2 of 3 pages; the "
                             "pages scanned were kept\n");
    EXPECT_EQ(pagesOfFile(output("short.tif")).size(), 2);
}

TEST_F(ScanCommand, AnEmptyFeederScansNothing)
{
    const QString log = logDriverCalls(twinFolder());
    setDriverSetting(twinFolder(), "FeederPaper", "0");
    // Each request points the run at the feeder; both must fail with exit code 6 before any
    // StartScan and leave no file.
    const QStringList requests[] = {{"--source", "feeder"}, {"--pages", "all"}};

    for (const QStringList& request : requests) {
        const CommandResult result =
            runScan(request + QStringList{"--scanner", "Tintovar Flatbed ADF", "-o", output("none.tif")});
        EXPECT_EQ(result.exitCode, 6) << result;
        EXPECT_EQ(result.errors, "tintovar-scan: Tintovar Flatbed ADF: No paper in Auto Document Feeder\n");
    }
    EXPECT_TRUE(filesIn(outputs.path()).isEmpty());
    EXPECT_EQ(callsOf(log).count("StartScan"), 0);
}

TEST_F(ScanCommand, WithoutASourceItChoosesAsTheDialogDoes)
{
    const QString log = logDriverCalls(twinFolder());
    const auto scanOnePage = [&] {
        const CommandResult result = runScan({"--scanner", "Tintovar Flatbed ADF", "--resolution", "100", "-o", "-"});
        EXPECT_EQ(result.exitCode, 0) << result;
    };
    const auto lastRecordSource = [&] {
        const QList<DriverCall> records = callsNamed(readDriverLog(log), "SetScanParameter");
        // Byte 13 of the last SetScanParameter record, which the assertions below read as the
        // source: 0 for the flatbed, 1 for the feeder; -1 when no record was logged.
        return records.isEmpty() ? -1 : int(records.constLast().bytes("record").at(13));
    };

    setDriverSetting(twinFolder(), "FeederPaper", "0");
    scanOnePage();
    EXPECT_EQ(lastRecordSource(), 0) << "an empty feeder: the flatbed";
    setDriverSetting(twinFolder(), "FeederPaper", "1");
    scanOnePage();
    EXPECT_EQ(lastRecordSource(), 1) << "paper in the feeder: the feeder";
}

struct UnknownCase {
    QStringList arguments;
    const char* message;
};

TEST_F(ScanCommand, AnUnknownScannerOrPresetIsNamed)
{
    writePresets(twinFolder(), {invertedTable(), liftingTable()});
    // Each case must exit with 4: an unknown scanner lists the names found; a preset is looked up
    // by number or by label, and the message gives the count, which is 0 on the flatbed.
    const UnknownCase cases[] = {
        {{"--scanner", "Tintovar Flatbed XL"},
         "tintovar-scan: no scanner is named “Tintovar Flatbed XL”; found: “Tintovar Flatbed”, “Tintovar Flatbed "
         "ADF”, “SANE Test Device”\n"},
        {{"--scanner", "Tintovar Flatbed ADF", "--preset", "3"},
         "tintovar-scan: Tintovar Flatbed ADF has no preset 3; it has 2 (see --list)\n"},
        {{"--scanner", "Tintovar Flatbed ADF", "--preset", "Vorgabe 7"},
         "tintovar-scan: Tintovar Flatbed ADF has no preset “Vorgabe 7”; it has 2 (see --list)\n"},
        {{"--preset", "1"}, "tintovar-scan: Tintovar Flatbed has no preset 1; it has 0 (see --list)\n"},
    };
    for (const UnknownCase& unknown : cases) {
        const CommandResult result = runScan(unknown.arguments + QStringList{"-o", output("page.png")});
        EXPECT_EQ(result.exitCode, 4) << result;
        EXPECT_EQ(result.errors, QString::fromUtf8(unknown.message));
    }
    EXPECT_TRUE(filesIn(outputs.path()).isEmpty());
}

TEST_F(ScanCommand, APresetIsFoundByTheLabelThePresetBoxShowsOrByItsSection)
{
    writePresets(twinFolder(), {invertedTable(), liftingTable()});
    const CommandResult byNumber =
        runScan({"--scanner", "Tintovar Flatbed ADF", "--preset", "2", "--resolution", "100", "-o", "-"});
    ASSERT_EQ(byNumber.exitCode, 0) << byNumber;

    // The label is matched regardless of case, and the name of the values file section is accepted
    // too; the output must be byte for byte that of the run by number.
    for (const QString label : {"vorgabe 2", "Custom 2"}) {
        const CommandResult byLabel =
            runScan({"--scanner", "Tintovar Flatbed ADF", "--preset", label, "--resolution", "100", "-o", "-"});
        ASSERT_EQ(byLabel.exitCode, 0) << byLabel;
        EXPECT_EQ(byLabel.out, byNumber.out) << label.toStdString();
    }
}

struct DriverFailureCase {
    const char* name;
    QStringList settings;  // Key=value lines of the sample driver
    QStringList arguments;
    QStringList messageParts;
    bool jobStarted;
};

void PrintTo(const DriverFailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class DriverFailure : public ScanCommand, public ::testing::WithParamInterface<DriverFailureCase> {};

TEST_P(DriverFailure, EndsWithTheStatusReportAndLeavesTheOutputAsItWas)
{
    const DriverFailureCase& failure = GetParam();
    const QString log = logDriverCalls(flatbedFolder());
    for (const QString& setting : failure.settings)
        setDriverSetting(flatbedFolder(), setting.section('=', 0, 0), setting.section('=', 1));
    writeFile(output("page.png"), "the page of yesterday");

    const CommandResult result = runScan(failure.arguments + QStringList{"-o", output("page.png")});

    // Every driver failure exits with 5, in a single line of error text, and leaves the old page
    // untouched with nothing beside it. EndScanJob follows only when the job was started, and
    // TerminateDriver is always the last call.
    EXPECT_EQ(result.exitCode, 5) << result;
    EXPECT_TRUE(result.errors.startsWith("tintovar-scan: Tintovar Flatbed: ")) << result;
    EXPECT_EQ(result.errors.count('\n'), 1) << result;
    for (const QString& part : failure.messageParts)
        EXPECT_TRUE(result.errors.contains(part)) << part.toStdString() << " in " << result;
    EXPECT_EQ(readFile(output("page.png")), "the page of yesterday");
    EXPECT_EQ(filesIn(outputs.path()), QStringList{"page.png"});
    const QStringList calls = callsOf(log);
    EXPECT_EQ(calls.count("EndScanJob"), failure.jobStarted ? 1 : 0);
    EXPECT_EQ(calls.constLast(), "TerminateDriver");
}

// The status text the command must report for the status values that kJammed sets.
const QString kPaperJam = "Get scanner status; Address: 1, Type: 2, ScanMode: 3, ErrorCode: 2; Paper jam in the "
                          "document feeder.";
const QStringList kJammed{"StatusAddress=1", "StatusType=2", "StatusScanMode=3", "StatusErrorCode=2"};

INSTANTIATE_TEST_SUITE_P(
    Steps, DriverFailure,
    ::testing::Values(
        DriverFailureCase{"NoScanner", {"Fail=InitializeScanner"}, {},
                          {"The scanner does not answer. Check that it is connected and switched on."}, false},
        DriverFailureCase{"LampQuery", QStringList{"Fail=GetLightStatus"} + kJammed, {},
                          {"GetLightStatus failed", kPaperJam}, false},
        DriverFailureCase{"Refused", QStringList{"Fail=SetScanParameter"} + kJammed, {},
                          {"SetScanParameter: 2480 x 3508 pixels at 300 dpi", kPaperJam}, true},
        DriverFailureCase{"ResolutionOutOfRange", {"MaxResolution=600"}, {"--resolution", "1200"},
                          {"the scanner refused the scan (SetScanParameter: 9920 x 14032 pixels at 1200 dpi)"}, true},
        DriverFailureCase{"Start", QStringList{"Fail=StartScan"} + kJammed, {}, {"StartScan failed", kPaperJam}, true},
        DriverFailureCase{"Read", QStringList{"Fail=ReadScan", "FailAtLine=1000"} + kJammed, {},
                          {"reading page 1 failed (ReadScan failed)", kPaperJam}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanCommand, AnOutputThatCannotBeWrittenIsReportedBeforeTheScannerStarts)
{
    const QString log = logDriverCalls(flatbedFolder());
    const QString target = output("no such folder/page.png");

    const CommandResult result = runScan({"-o", target});

    // Exit code 7 is an output that cannot be written; no StartScanJob shows that this was found
    // before the scanner started.
    EXPECT_EQ(result.exitCode, 7) << result;
    EXPECT_TRUE(result.errors.startsWith(QStringLiteral("tintovar-scan: The file “%1” could not be written: ")
                                             .arg(target)))
        << result;
    EXPECT_EQ(callsOf(log).count("StartScanJob"), 0);
}

// A copy of the program with no page writers module beside it or in its
// installed place still writes PNG, which it encodes itself; the formats the
// module writes fail before the scanner starts, naming the module's path.
TEST_F(ScanCommand, WithoutItsPageWritersModuleOnlyPngIsWritten)
{
    const TemporaryFolder copy;
    const QString program = copy.filePath("bin/tintovar-scan");
    ASSERT_TRUE(QDir().mkpath(copy.filePath("bin")));
    ASSERT_TRUE(QFile::copy(binaryDir() + "/tintovar-scan", program));
    const QString log = logDriverCalls(flatbedFolder());

    // 50 dpi keeps this run short; the PNG is written even though the copy has no module.
    const CommandResult png = runProgram(program, {{"--root", root.path(), "--resolution", "50", "-o", output("page.png")}});
    EXPECT_EQ(png.exitCode, 0) << png;
    EXPECT_EQ(pagesOfFile(output("page.png")).size(), 1);

    for (const QString name : {"page.pdf", "page.tif", "page.jpg", "page.pnm"}) {
        const CommandResult result = runProgram(program, {{"--root", root.path(), "-o", output(name)}});
        EXPECT_EQ(result.exitCode, 7) << result;
        EXPECT_TRUE(result.errors.startsWith(QStringLiteral("tintovar-scan: The file “%1” could not be written: the "
                                                            "page writers could not be loaded (")
                                                 .arg(output(name))))
            << result;
        // Where an installation keeps it, below the copy's own folder.
        EXPECT_TRUE(result.errors.contains(QRegularExpression(QRegularExpression::escape(copy.path())
                                                              + "[^ ]+/tintovar-page-writers\\.so:")))
            << result;
    }
    // Only the PNG run got as far as a job, since every other format fails before it.
    EXPECT_EQ(callsOf(log).count("StartScanJob"), 1);
    EXPECT_EQ(filesIn(outputs.path()), QStringList{"page.png"});
}

TEST_F(ScanCommand, AFullDiskKeepsTheOldFileAndLeavesNothingBeside)
{
    for (const QString name : {"page.png", "page.tif", "page.pdf"}) {
        writeFile(output(name), "the page of yesterday");
        CommandSetup setup;
        // A 64 KiB cap on the file size, far below a page at the default 300 dpi, so the write
        // must fail with exit code 7.
        setup.fileSizeLimit = 64 * 1024;

        const CommandResult result = runScan({"-o", output(name)}, setup);

        EXPECT_EQ(result.exitCode, 7) << name.toStdString() << ": " << result;
        EXPECT_TRUE(result.errors.contains(output(name))) << result;
        EXPECT_EQ(readFile(output(name)), "the page of yesterday") << name.toStdString();
    }
    EXPECT_EQ(filesIn(outputs.path()), (QStringList{"page.pdf", "page.png", "page.tif"}));
}

struct StopCase {
    int signalNumber;
    int exitCode;
};

TEST_F(ScanCommand, ASignalStopsTheScannerAfterTheCurrentLineAndKeepsNoPage)
{
    const QString log = logDriverCalls(flatbedFolder());
    // A slow scanner: at 100 dpi a page takes over two seconds.
    setDriverSetting(flatbedFolder(), "ReadDelay", "2");

    for (const StopCase stop : {StopCase{SIGINT, 130}, StopCase{SIGTERM, 143}}) {
        CommandSetup setup;
        // Polled while the process runs: nothing happens until ten ReadScan calls are logged, then
        // the signal is sent and true is returned.
        setup.whileRunning = [&log, stop](QProcess& process) {
            if (callNames(readDriverLog(log)).count("ReadScan") < 10)
                return false;
            ::kill(static_cast<pid_t>(process.processId()), stop.signalNumber);
            return true;
        };
        const CommandResult result = runScan({"--resolution", "100", "-o", output("page.tif")}, setup);

        // 130 and 143 are 128 plus the signal number, 2 for SIGINT and 15 for SIGTERM.
        EXPECT_EQ(result.exitCode, stop.exitCode) << result;
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(result.errors,
                  "tintovar-scan: stopped; the scanner was stopped and no unfinished page was kept\n");
        const QStringList calls = callsOf(log);
        const qsizetype reads = calls.count("ReadScan");
        // 1169 lines make a full A4 page at 100 dpi, so fewer reads mean the scan was stopped
        // mid-page.
        EXPECT_LT(reads, 1169) << "the page was read to its end";
        EXPECT_EQ(calls.mid(calls.lastIndexOf("ReadScan") + 1),
                  (QStringList{"StopScan", "EndScanJob", "TerminateDriver"}));
        EXPECT_TRUE(filesIn(outputs.path()).isEmpty());
        // Removing the log means the second signal's counts are not mixed with those of the first
        // run.
        QFile::remove(log);
    }
}

TEST_F(ScanCommand, ASignalDuringTheLampWaitEndsItAtOnce)
{
    const QString log = logDriverCalls(flatbedFolder());
    // The lamp reports 0 and then 2, never 1, so without the signal the wait would never end.
    setDriverSetting(flatbedFolder(), "LampStatus", "0,2");
    QElapsedTimer clock;
    CommandSetup setup;
    setup.whileRunning = [&](QProcess& process) {
        if (callNames(readDriverLog(log)).count("LampOn") == 0)
            return false;
        // The clock starts just before the signal, so elapsed measures only how long the process
        // takes to end after it.
        clock.start();
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        return true;
    };

    const CommandResult result = runScan({"-o", output("page.png")}, setup);

    EXPECT_EQ(result.exitCode, 130) << result;
    // A lamp that warms for ever would otherwise keep it waiting for ever.
    EXPECT_LT(clock.elapsed(), 900);
    const QStringList calls = callsOf(log);
    EXPECT_EQ(calls.count("StartScanJob"), 0);
    EXPECT_EQ(calls.constLast(), "TerminateDriver");
    EXPECT_TRUE(filesIn(outputs.path()).isEmpty());
}

TEST_F(ScanCommand, ALampThatWarmsUpIsWaitedForThenThePageIsScanned)
{
    const QString log = logDriverCalls(flatbedFolder());
    // Off, then warming, then ready: two more status queries after LampOn, and then the job
    // starts.
    setDriverSetting(flatbedFolder(), "LampStatus", "0,2,1");

    const CommandResult result = runScan({"--resolution", "100", "-o", output("page.png")});

    ASSERT_EQ(result.exitCode, 0) << result;
    const QStringList calls = callsOf(log);
    EXPECT_EQ(calls.mid(calls.indexOf("GetLightStatus"), 5),
              (QStringList{"GetLightStatus", "LampOn", "GetLightStatus", "GetLightStatus", "StartScanJob"}));
    EXPECT_EQ(pagesOfFile(output("page.png")).value(0).size(), QSize(824, 1169));
}

TEST_F(ScanCommand, AFileNameThatSaysWhereItsNumberGoesIsNumberedForOnePageToo)
{
    // A %03d placeholder gives scan-001.png even for a single page, where a plain name would be
    // used as it stands.
    const CommandResult result = runScan({"--resolution", "50", "-o", output("scan-%03d.png")});

    ASSERT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(filesIn(outputs.path()), QStringList{"scan-001.png"});
}

TEST_F(ScanCommand, StandardOutputGetsThePnmAndNothingElse)
{
    const CommandResult result = runScan({"--resolution", "100", "-o", "-"});

    ASSERT_EQ(result.exitCode, 0) << result;
    // The header is 16 bytes and 824 * 1169 * 3 = 2889768 bytes of pixels follow, so nothing else
    // was written to standard output.
    EXPECT_TRUE(result.out.startsWith("P6\n824 1169\n255\n"));
    EXPECT_EQ(result.out.size(), QByteArray("P6\n824 1169\n255\n").size() + 824 * 1169 * 3);
    EXPECT_EQ(result.errors, "") << "no progress without a terminal";
}

TEST_F(ScanCommand, TheProgressLineShowsOnATerminalUnlessItIsToldToBeQuiet)
{
    // Two pages with paper, then an empty feeder; progress runs through 50% on page 1 and ends at
    // 100% of page 2 with \r\n.
    setDriverSetting(twinFolder(), "FeederPaper", "1,1,0");
    CommandSetup onTerminal;
    onTerminal.terminal = true;

    const CommandResult shown = runScan({"--scanner", "Tintovar Flatbed ADF", "--pages", "2", "--resolution", "50",
                                      "-o", output("two.tif")},
                                     onTerminal);
    const CommandResult quiet = runScan({"--resolution", "50", "-q", "-o", output("one.png")}, onTerminal);

    ASSERT_EQ(shown.exitCode, 0) << shown;
    const QString progress = QString::fromUtf8(shown.terminal);
    EXPECT_TRUE(progress.contains("\rpage 1 of 2: 50%")) << progress.toStdString();
    EXPECT_TRUE(progress.contains("\rpage 2 of 2: 100%\r\n")) << progress.toStdString();
    ASSERT_EQ(quiet.exitCode, 0) << quiet;
    EXPECT_EQ(quiet.terminal, "");
}

TEST_F(ScanCommand, HelpAndVersionAnswerWithoutLookingForScanners)
{
    // --help must answer even though TINTOVAR_ROOT points nowhere.
    const CommandResult help = runProgram("tintovar-scan", {{"--help"}, {"TINTOVAR_ROOT=/nowhere"}});
    const CommandResult version = runProgram("tintovar-scan", {{"--version"}});
    // A resolution that is not a number must exit with 2 and print the reason plus a line pointing
    // to --help.
    const CommandResult wrong = runProgram("tintovar-scan", {{"--resolution", "fine", "-o", "a.png"}});

    EXPECT_EQ(help.exitCode, 0) << help;
    EXPECT_TRUE(help.out.startsWith("Usage: tintovar-scan")) << help.out.toStdString();
    EXPECT_EQ(version.exitCode, 0) << version;
    EXPECT_TRUE(version.out.startsWith("tintovar-scan 0.")) << version.out.toStdString();
    EXPECT_EQ(wrong.exitCode, 2) << wrong;
    EXPECT_EQ(wrong.errors, "tintovar-scan: --resolution takes a whole number from 1 to 65535, not “fine”\n"
                            "Try tintovar-scan --help.\n");
}

} // namespace
} // namespace tintovar::test
