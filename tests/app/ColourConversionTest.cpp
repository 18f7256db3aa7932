/*
 * Checks the ApplyICC box 1075 and the colour conversion of the right-hand picture. Each toggle
 * writes the box state into hueset.ini. The converted picture must match a LittleCMS conversion
 * through the scanner's profile, while the left-hand original stays as scanned. Further cases
 * cover the order of colour-library calls from the log, a scan that fails part way, a library
 * without the conversion calls, removal of each sample scanner's cast, and the effect of each
 * rendering intent.
 */
#include "MainDialogFixture.h"

#include "ColourLog.h"
#include "LittleCmsReference.h"
#include "imaging/ImageRoutines.h"
#include "imaging/ToneTable.h"
#include "platform/ProfileFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTest>


#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tintovar::test {
namespace {

bool sameBytes(const imaging::DibImage& left, const imaging::DibImage& right)
{
    // Compares the sizes first, so std::equal never reads past the end of the shorter picture.
    return left.sizeInBytes() == right.sizeInBytes()
           && std::equal(left.pixels(), left.pixels() + left.sizeInBytes(), right.pixels());
}

// The bytes of one picture line, top line first, as red, green, blue.
std::vector<std::uint8_t> lineAsRgb(const imaging::DibImage& image, int topLine)
{
    // DIB rows are stored bottom-up, so top line n is row height-1-n. Each pixel is three bytes
    // stored as blue, green, red and is swapped here into red, green, blue.
    const std::uint8_t* row = image.row(image.height() - 1 - topLine);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width()) * 3);
    for (int pixel = 0; pixel < image.width(); ++pixel) {
        rgb[pixel * 3 + 0] = row[pixel * 3 + 2];
        rgb[pixel * 3 + 1] = row[pixel * 3 + 1];
        rgb[pixel * 3 + 2] = row[pixel * 3 + 0];
    }
    return rgb;
}

// The bytes of the whole picture, top line first, as red, green, blue.
std::vector<std::uint8_t> pageAsRgb(const imaging::DibImage& image)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(image.width()) * 3 * static_cast<std::size_t>(image.height()));
    for (int topLine = 0; topLine < image.height(); ++topLine) {
        const std::vector<std::uint8_t> line = lineAsRgb(image, topLine);
        rgb.insert(rgb.end(), line.begin(), line.end());
    }
    return rgb;
}

class ColourConversion : public MainDialogFixture {
protected:
    // Unlike the adjustment tests, nothing is started here, so each test can first change the
    // settings or the scanner.
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        setApplyIcc(flatbedFolder(), false);
        setDriverSetting(flatbedFolder(), "LampStatus", "1");
    }

    QCheckBox* applyIcc() const { return control<QCheckBox>(1075); }
    QString applyIccSetting() const
    {
        // Takes the text after the first "ApplyICC=" up to the end of its line. If the key is
        // missing, the result is empty.
        return QString::fromUtf8(readFile(flatbedFolder() + "hueset.ini"))
            .section("ApplyICC=", 1)
            .section('\n', 0, 0);
    }
};

TEST_F(ColourConversion, BeforeAScanOnlyTheSettingIsWritten)
{
    ASSERT_TRUE(start(0));
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    EXPECT_EQ(applyIccSetting(), "1");
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    EXPECT_EQ(applyIccSetting(), "0");
    // Toggling before any scan only writes the setting and builds no picture.
    EXPECT_TRUE(dialog->originalImage().isNull());
    EXPECT_TRUE(dialog->adjustedImage().isNull());
}

TEST_F(ColourConversion, TheRightFrameIsConvertedAsLittleCmsConvertsAndTheLeftFrameIsNot)
{
    ASSERT_TRUE(start(0));
    scan();
    // The copy keeps the scanned bytes apart from whatever the dialog later does to its own
    // pictures.
    const imaging::DibImage original = dialog->originalImage().clone();

    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    EXPECT_EQ(applyIccSetting(), "1");
    EXPECT_TRUE(sameBytes(dialog->originalImage(), original)) << "the left frame stays as scanned";
    EXPECT_FALSE(sameBytes(dialog->sourceImage(), original));
    EXPECT_TRUE(sameBytes(dialog->adjustedImage(), dialog->sourceImage()))
        << "neutral values show the converted picture";

    // A grey ramp line and a colour patch line of the sample chart.
    const QString profile = colourFolder() + sample::flatbedScanner().profileName;
    for (int topLine : {40, 400}) {
        const std::vector<std::uint8_t> expected =
            test::convertedByLittleCms(profile, lineAsRgb(original, topLine));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(lineAsRgb(dialog->sourceImage(), topLine), expected) << "line " << topLine;
    }

    // Off again: the plain picture through the current sliders.
    QTest::keyClick(control<QSlider>(1021), Qt::Key_Right);
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    EXPECT_EQ(applyIccSetting(), "0");
    EXPECT_TRUE(sameBytes(dialog->sourceImage(), original));
    imaging::ToneTable table;
    imaging::BuildToneTable(table, 101, 100, 255, 0, 100.0f);
    imaging::DibImage expected;
    ASSERT_TRUE(imaging::mapThroughToneTable(original, table, expected));
    EXPECT_TRUE(sameBytes(dialog->adjustedImage(), expected));
    EXPECT_TRUE(sameBytes(dialog->originalImage(), original));
}

TEST_F(ColourConversion, AScanWithTheBoxCheckedConvertsAndWritesTheSettingAgain)
{
    setApplyIcc(flatbedFolder(), true);
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(applyIcc()->isChecked());
    // Overwrites the file after start() with a value other than 0 or 1. The scan writes the box
    // state, "1", back rather than keeping the 7.
    writeFile(flatbedFolder() + "hueset.ini",
              "[Model]\nTintovar Flatbed=TintovarSampleFlatbed.icc\n[Custom]\nApplyICC=7\n");
    scan();
    EXPECT_EQ(applyIccSetting(), "1");
    EXPECT_FALSE(sameBytes(dialog->sourceImage(), dialog->originalImage()));
    EXPECT_EQ(control<QComboBox>(1012)->currentIndex(), 0);
}

TEST_F(ColourConversion, AScanCallsTheColourLibraryAlikeWithTheBoxCheckedOrNot)
{
    const QString logPath = logs.filePath("colour.log");
    enableColourLog(flatbedFolder(), logPath);
    ASSERT_TRUE(start(0));
    scan();
    const QList<ColourCall> plain = readColourLog(logPath);
    // Drops the log of the first scan.
    QFile::remove(logPath);
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    // Drops whatever was logged by the click, which converts the picture already scanned, so only
    // the second scan's calls are read.
    QFile::remove(logPath);
    scan();
    const QList<ColourCall> converted = readColourLog(logPath);

    QList<QByteArray> plainCalls;
    // SetProfile calls are left out of the comparison. The other calls must come in this exact
    // order.
    for (const ColourCall& call : plain)
        if (call.entryPoint != "QZ_Icc_SetProfile")
            plainCalls << call.entryPoint;
    ASSERT_EQ(plainCalls, (QList<QByteArray>{"QZ_Icc_Adjust", "QZ_Icc_Initial", "QZ_Icc_Initial"}));
    EXPECT_EQ(plain[plain.size() - 2].intField("value"), 824);
    EXPECT_EQ(plain[plain.size() - 1].intField("value"), 1169 * 2472);

    QList<QByteArray> convertedCalls;
    for (const ColourCall& call : converted)
        convertedCalls << call.entryPoint;
    // At least the three setup calls plus one Convert2 call for each of the 1169 lines.
    ASSERT_GE(convertedCalls.size(), 3 + 1169);
    EXPECT_EQ(convertedCalls.mid(0, 3), plainCalls);
    EXPECT_EQ(convertedCalls.count("QZ_Icc_Convert2"), 1169) << "one call a line";
}

TEST_F(ColourConversion, AScanThatFailedPartWayLeavesBothFramesEmpty)
{
    setApplyIcc(flatbedFolder(), true);
    setDriverSetting(flatbedFolder(), "Fail", "ReadScan");
    setDriverSetting(flatbedFolder(), "FailAtLine", "500");
    ASSERT_TRUE(start(0));
    scan();
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(applyIccSetting(), "1");
    // Nothing of the half-read scan is kept, and the setting stays as the box shows it.
    EXPECT_TRUE(dialog->originalImage().isNull());
    EXPECT_TRUE(dialog->sourceImage().isNull());
    EXPECT_TRUE(dialog->adjustedImage().isNull());
}

TEST_F(ColourConversion, ALibraryWithoutTheConversionShowsThePictureUnconverted)
{
    QFile::remove(flatbedFolder() + "Hueset.dll");
    // Swaps in a test build of the colour library. With it, the checked box converts nothing and
    // shows no message.
    ASSERT_TRUE(QFile::copy(binaryDir() + "/libtintovar-test-hueset-no-scan-calls.so",
                            flatbedFolder() + "Hueset.dll"));
    setApplyIcc(flatbedFolder(), true);
    ASSERT_TRUE(start(0));
    scan();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(sameBytes(dialog->sourceImage(), dialog->originalImage()));
    EXPECT_TRUE(sameBytes(dialog->adjustedImage(), dialog->originalImage()));
}

// The sample scanners see the neutral chart through their profiles, so their
// raw greys carry a cast and the conversion through the same profile takes it
// out again.
struct CastCase {
    const char* name;
    // Returns the sample scanner whose folder is used.
    const sample::SampleScanner& (*scanner)();
    int choice;            // in the scanner list
    // +1 means the raw greys have more red than blue, and -1 means more blue than red.
    int redMinusBlueSign;  // which way the cast tips the raw greys
};

void PrintTo(const CastCase& castCase, std::ostream* stream)
{
    *stream << castCase.name;
}

class ScannerCast : public ColourConversion, public testing::WithParamInterface<CastCase> {
protected:
    // Scans with the scanner's installed settings and ApplyICC cleared.
    imaging::DibImage scanned()
    {
        setApplyIcc(scannerFolder(GetParam().scanner()), false);
        // Destroying the dialog makes start() read the scanner's settings afresh. If start fails,
        // the result is a null picture.
        dialog.reset();
        if (!start(GetParam().choice))
            return {};
        scan();
        return dialog->originalImage().clone();
    }
};

TEST_P(ScannerCast, ApplyIccTakesTheCastOutOfTheGreyRamp)
{
    const QString folder = scannerFolder(GetParam().scanner());
    setDriverSetting(folder, "LampStatus", "1");

    const imaging::DibImage raw = scanned();
    ASSERT_FALSE(raw.isNull());
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    // The copy is needed because the next scanned() destroys the dialog along with its pictures.
    const imaging::DibImage corrected = dialog->sourceImage().clone();
    ASSERT_TRUE(corrected.hasGeometry(raw.width(), raw.height()));

    // The chart as drawn: the same scanner without its sensor's profile.
    setDriverSetting(folder, "Profile", "");
    const imaging::DibImage plain = scanned();
    ASSERT_TRUE(plain.hasGeometry(raw.width(), raw.height()));

    // The ramp fills the top quarter inside the one-pixel frame.
    int strongestCast = 0;
    int widestSpread = 0;
    int farthestFromChart = 0;
    for (int topLine = 1; topLine < raw.height() / 4; ++topLine) {
        const std::vector<std::uint8_t> rawLine = lineAsRgb(raw, topLine);
        const std::vector<std::uint8_t> correctedLine = lineAsRgb(corrected, topLine);
        const std::vector<std::uint8_t> plainLine = lineAsRgb(plain, topLine);
        for (std::size_t pixel = 3; pixel + 3 < plainLine.size(); pixel += 3) {
            ASSERT_TRUE(plainLine[pixel] == plainLine[pixel + 1] && plainLine[pixel] == plainLine[pixel + 2])
                << "the chart's ramp is grey, line " << topLine;
            // Multiplying by the sign makes the expected cast count as positive for either
            // scanner.
            strongestCast = std::max(strongestCast, (int(rawLine[pixel]) - int(rawLine[pixel + 2]))
                                                        * GetParam().redMinusBlueSign);
            const auto [darkest, lightest] =
                std::minmax({correctedLine[pixel], correctedLine[pixel + 1], correctedLine[pixel + 2]});
            // The spread is the distance between the lightest and darkest channel of a corrected
            // pixel. Zero would be exact grey.
            widestSpread = std::max(widestSpread, lightest - darkest);
            for (std::size_t channel = 0; channel < 3; ++channel)
                farthestFromChart = std::max(farthestFromChart,
                                             std::abs(int(correctedLine[pixel + channel]) - int(plainLine[pixel])));
        }
    }
    // The raw cast must reach 12 somewhere. After correction, each grey must stay within 3 across
    // its channels and within 5 of the chart's value.
    constexpr int kVisibleCast = 12;
    constexpr int kNearlyGrey = 3;
    constexpr int kNearTheChart = 5;
    EXPECT_GE(strongestCast, kVisibleCast) << "without ApplyICC the raw greys show the cast";
    EXPECT_LE(widestSpread, kNearlyGrey) << "with ApplyICC the greys are grey again";
    EXPECT_LE(farthestFromChart, kNearTheChart) << "and close to the chart's own";
}

INSTANTIATE_TEST_SUITE_P(SampleScanners, ScannerCast,
                         testing::Values(CastCase{"WarmFlatbed", &sample::flatbedScanner, 0, +1},
                                         CastCase{"CoolFeeder", &sample::twinScanner, 1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The feeder scanner's profile has a table per rendering intent, so each
// Intent in hueset.ini converts the raw page in its own way.
TEST_F(ColourConversion, EachIntentInTheSettingsReachesTheConversion)
{
    const QString folder = scannerFolder(sample::twinScanner());
    const QString profile = colourFolder() + sample::twinScanner().profileName;
    setApplyIcc(folder, true);

    std::vector<imaging::DibImage> converted;
    for (int intent = 0; intent <= 3; ++intent) {
        SCOPED_TRACE("Intent=" + std::to_string(intent));
        // Writes Intent 0 to 3 in turn before each start, so every run reads a different intent.
        ASSERT_TRUE(platform::writeProfileString(folder + "hueset.ini", u"Custom", u"Intent", QString::number(intent)));
        dialog.reset();
        ASSERT_TRUE(start(1));
        ASSERT_TRUE(applyIcc()->isChecked());
        scan();
        ASSERT_FALSE(dialog->sourceImage().isNull());

        const std::vector<std::uint8_t> expected =
            test::convertedByLittleCms(profile, pageAsRgb(dialog->originalImage()), intent);
        ASSERT_FALSE(expected.empty());
        // firstDifferentByte gives -1 when the whole page matches the reference conversion for
        // this intent.
        EXPECT_EQ(firstDifferentByte(pageAsRgb(dialog->sourceImage()), expected), -1);
        converted.push_back(dialog->sourceImage().clone());
    }
    // Compares every pair of the four converted pages, so any two intents that convert alike fail
    // the test.
    for (std::size_t first = 0; first < converted.size(); ++first)
        for (std::size_t second = first + 1; second < converted.size(); ++second)
            EXPECT_FALSE(sameBytes(converted[first], converted[second]))
                << "intents " << first << " and " << second << " convert alike";
}

} // namespace
} // namespace tintovar::test
