/*
 * Checks ColourLink against a real colour library that is copied into a temporary scanner folder
 * and writes each of its calls to a log that the tests read back. Each test builds the scanner
 * piece by piece (library, preset file, settings file and profile) and calls LoadColorLibrary. It
 * then checks the failure kind and text, the entry points found and the logged calls with their
 * arguments. Row conversions are compared with Little CMS's own result for the same profile and
 * intent, and a banded conversion on several threads is compared with the single-threaded one.
 * Test libraries that lack exports show which missing entry points are fatal and which only
 * disable a call.
 */
#include "colour/ColourLink.h"
#include "imaging/ImageRoutines.h"

#include "ColourLog.h"
#include "LittleCmsReference.h"
#include "SampleProfiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tintovar::colour {
namespace {

using samples::SampleCast;
using samples::SampleProfileForm;
using test::ColourCall;

// The settings' [Model] section is keyed by this product name, and load() passes the same name to
// LoadColorLibrary.
const QString kProductName = QStringLiteral("Tintovar Sample A4");

// A scanner folder in a temporary root, with the colour library logging its
// calls. Each piece is put in place by the test that needs it.
class ColourLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_scannerFolder)); }

    // Copies a built library into the scanner folder under the installed name and turns on the
    // call log. By default this is the sample library installed as Hueset.dll; the test libraries
    // that lack exports are passed by their built name.
    void installLibrary(const QString& builtName = QStringLiteral("libtintovar-hueset.so"),
                        const QString& installedName = QStringLiteral("Hueset.dll"))
    {
        const QString builtPath = test::binaryDir() + QLatin1Char('/') + builtName;
        ASSERT_TRUE(QFile::copy(builtPath, m_scannerFolder + installedName)) << builtPath.toStdString();
        test::enableColourLog(m_scannerFolder, m_logPath);
    }

    void writePresetFile(const QString& name = QStringLiteral("hueset.qzc"))
    {
        // The file holds 768 zero bytes; the tests vary only whether it is present and whether it
        // is a file.
        test::writeFile(m_scannerFolder + name, QByteArray(768, '\0'));
    }

    QString writeProfile(const QString& name, SampleCast cast = SampleCast::Warm,
                         SampleProfileForm form = SampleProfileForm::MatrixShaper)
    {
        const QString path = m_colourFolder + name;
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value; a failed write still marks the test as failed.
        EXPECT_TRUE(samples::writeSampleScannerProfile(path, cast, form));
        return path;
    }

    void writeSettings(const QByteArray& contents) { test::writeFile(m_scannerFolder + "hueset.ini", contents); }

    // Library, preset file, settings naming `profileName` and the profile itself.
    QString setUpCompleteScanner(const QByteArray& customSection = QByteArray(),
                                 const QString& profileName = QStringLiteral("warm.icc"),
                                 SampleCast cast = SampleCast::Warm)
    {
        installLibrary();
        writePresetFile();
        // The [Model] entry maps the product name to the profile file name. [Custom] sets
        // ApplyICC=1 and then takes whatever further keys the caller appends, such as Intent or
        // ColorSpace.
        writeSettings("[Model]\n" + kProductName.toUtf8() + "=" + profileName.toUtf8() + "\n[Custom]\nApplyICC=1\n" +
                      customSection);
        return writeProfile(profileName, cast);
    }

    // Loads with the fixed product name and the two folders; on a failed step it returns false and
    // leaves the reason in failure() and failureText().
    bool load() { return m_link.LoadColorLibrary(kProductName, m_scannerFolder, m_colourFolder); }

    QList<ColourCall> calls() const { return test::readColourLog(m_logPath); }

    // Declared first, because members are initialised in declaration order and the three paths
    // below are built from this folder.
    test::TemporaryFolder m_root;
    const QString m_scannerFolder = m_root.filePath(QStringLiteral("twain_32/Sample/"));
    const QString m_colourFolder = m_root.filePath(QStringLiteral("system32/spool/drivers/color/"));
    const QString m_logPath = m_root.filePath(QStringLiteral("colour-calls.log"));
    ColourLink m_link;
};

TEST_F(ColourLinkTest, SetsTheProfileWithDefaultIntentAndColourSpace)
{
    const QString profilePath = setUpCompleteScanner();

    ASSERT_TRUE(load()) << m_link.failureText().toStdString();
    EXPECT_EQ(m_link.failure(), ColourSetupFailure::None);
    EXPECT_TRUE(m_link.failureText().isEmpty());

    const ColourEntryPoints& entryPoints = m_link.entryPoints();
    EXPECT_NE(entryPoints.m_pfnQZ_Icc_SetProfile, nullptr);
    EXPECT_NE(entryPoints.m_pfnQZ_Icc_SetProfile_2nd, nullptr);
    EXPECT_NE(entryPoints.m_pfnQZ_Icc_SetProfile_3rd, nullptr);
    EXPECT_NE(entryPoints.m_pfnQZ_Icc_Convert2, nullptr);
    EXPECT_NE(entryPoints.m_pfnQZ_Icc_Initial, nullptr);
    EXPECT_NE(entryPoints.m_pfnQZ_Icc_Adjust, nullptr);
    EXPECT_NE(entryPoints.m_pfnQZ_Icc_SetIntent, nullptr);

    const QList<ColourCall> log = calls();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].entryPoint, "QZ_Icc_SetProfile");
    EXPECT_EQ(log[0].field("path"), QFile::encodeName(profilePath));
    // With no Intent or ColorSpace key, the library receives intent 0 and colour space 10, and
    // both unnamed arguments are passed as 0.
    EXPECT_EQ(log[0].field("unnamed"), "0,0");
    EXPECT_EQ(log[0].intField("intent"), 0);
    EXPECT_EQ(log[0].intField("colourSpace"), 10);
    EXPECT_EQ(log[0].intField("result"), 0);
}

TEST_F(ColourLinkTest, FindsLibraryPresetFileAndProfileWhateverTheirCase)
{
    // The sample library is installed under a lower-case name and the preset file under a
    // capitalised one, and the link must still find both.
    installLibrary(QStringLiteral("libtintovar-hueset.so"), QStringLiteral("hueset.dll"));
    writePresetFile(QStringLiteral("HUESET.QZC"));
    writeSettings("[Model]\n" + kProductName.toUtf8() + "=warm.icc\n");
    // The settings name warm.icc, but the file on disk is Warm.ICC in a COLOR folder; the logged
    // path must be the one that actually exists.
    const QString actualProfile = m_root.filePath(QStringLiteral("system32/spool/drivers/COLOR/Warm.ICC"));
    ASSERT_TRUE(samples::writeSampleScannerProfile(actualProfile, SampleCast::Warm));

    ASSERT_TRUE(load()) << m_link.failureText().toStdString();
    const QList<ColourCall> log = calls();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].field("path"), QFile::encodeName(actualProfile));
}

// One row of the settings table: the [Custom] keys that are written, and the intent and colour
// space the library must receive.
struct SettingsCase {
    const char* name;
    const char* customSection;
    int intent;
    int colourSpace;
};

// Gives gtest a readable name for each case in its failure messages.
void PrintTo(const SettingsCase& settingsCase, std::ostream* stream)
{
    *stream << settingsCase.name;
}

class ColourSettingsTest : public ColourLinkTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(ColourSettingsTest, PassesNormalisedIntentAndColourSpace)
{
    setUpCompleteScanner(GetParam().customSection);

    ASSERT_TRUE(load()) << m_link.failureText().toStdString();
    const QList<ColourCall> log = calls();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].intField("intent"), GetParam().intent);
    EXPECT_EQ(log[0].intField("colourSpace"), GetParam().colourSpace);
}

// Out-of-range values fall back to the defaults rather than being clamped. An Intent outside 0 to
// 3 becomes 0, so 7 and -1 both give 0. A ColorSpace outside 0 to 40 becomes 10, so 41 and -1 both
// give 10. The end values 0, 3 and 40 are kept as they are.
INSTANTIATE_TEST_SUITE_P(Table, ColourSettingsTest,
                         ::testing::Values(SettingsCase{"IntentSevenBecomesZero", "Intent=7\nColorSpace=10\n", 0, 10},
                                           SettingsCase{"HighestValuesKept", "Intent=3\nColorSpace=40\n", 3, 40},
                                           SettingsCase{"LowestValuesKept", "Intent=0\nColorSpace=0\n", 0, 0},
                                           SettingsCase{"ColourSpace41BecomesTen", "Intent=2\nColorSpace=41\n", 2, 10},
                                           SettingsCase{"NegativeColourSpaceBecomesTen", "Intent=1\nColorSpace=-1\n", 1, 10},
                                           SettingsCase{"NegativeIntentBecomesZero", "Intent=-1\nColorSpace=5\n", 0, 5},
                                           SettingsCase{"KeysReadWithoutRegardToCase", "intent=2\ncolorspace=17\n", 2, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

// First there is no library file at all, then a file that is not a shared library; both cases give
// LibraryNotLoadable and leave no entry points.
TEST_F(ColourLinkTest, FailsWhenTheLibraryCannotBeLoaded)
{
    writePresetFile();
    writeProfile(QStringLiteral("warm.icc"));
    writeSettings("[Model]\n" + kProductName.toUtf8() + "=warm.icc\n");

    EXPECT_FALSE(load());
    EXPECT_EQ(m_link.failure(), ColourSetupFailure::LibraryNotLoadable);
    EXPECT_FALSE(m_link.isLoaded());
    EXPECT_TRUE(m_link.failureText().contains(QStringLiteral("Hueset.dll"))) << m_link.failureText().toStdString();
    EXPECT_EQ(m_link.entryPoints().m_pfnQZ_Icc_SetProfile, nullptr);

    test::writeFile(m_scannerFolder + "Hueset.dll", "not a shared library");
    EXPECT_FALSE(load());
    EXPECT_EQ(m_link.failure(), ColourSetupFailure::LibraryNotLoadable);
    EXPECT_FALSE(m_link.isLoaded());
}

struct MissingExportCase {
    const char* library;
    const char* missingExport;
};

void PrintTo(const MissingExportCase& missingExportCase, std::ostream* stream)
{
    *stream << missingExportCase.library;
}

class MissingExportTest : public ColourLinkTest, public ::testing::WithParamInterface<MissingExportCase> {};

// Each test library lacks one of the three profile setters. Any one of them missing makes the link
// refuse the library, and the failure text ends with the name of the missing export.
TEST_P(MissingExportTest, RefusesALibraryWithoutAProfileSetter)
{
    installLibrary(QStringLiteral("libtintovar-test-hueset-%1.so").arg(QLatin1String(GetParam().library)));
    writePresetFile();
    writeSettings("[Model]\n" + kProductName.toUtf8() + "=warm.icc\n");
    writeProfile(QStringLiteral("warm.icc"));

    EXPECT_FALSE(load());
    EXPECT_EQ(m_link.failure(), ColourSetupFailure::SetProfileExportMissing);
    EXPECT_TRUE(m_link.failureText().endsWith(QLatin1String(GetParam().missingExport)))
        << m_link.failureText().toStdString();
    EXPECT_TRUE(m_link.isLoaded()) << "the library stays loaded until it is released";
}

INSTANTIATE_TEST_SUITE_P(Table, MissingExportTest,
                         ::testing::Values(MissingExportCase{"no-set-profile", "QZ_Icc_SetProfile"},
                                           MissingExportCase{"no-set-profile-2nd", "QZ_Icc_SetProfile_2nd"},
                                           MissingExportCase{"no-set-profile-3rd", "QZ_Icc_SetProfile_3rd"}),
                         [](const auto& info) { return std::string(info.param.missingExport); });

// QZ_Icc_SetIntent is optional: without it loading still succeeds, its pointer stays null and the
// conversion entry point is still found.
TEST_F(ColourLinkTest, AcceptsALibraryWithoutSetIntent)
{
    installLibrary(QStringLiteral("libtintovar-test-hueset-no-set-intent.so"));
    writePresetFile();
    writeSettings("[Model]\n" + kProductName.toUtf8() + "=warm.icc\n");
    writeProfile(QStringLiteral("warm.icc"));

    EXPECT_TRUE(load()) << m_link.failureText().toStdString();
    EXPECT_EQ(m_link.entryPoints().m_pfnQZ_Icc_SetIntent, nullptr);
    EXPECT_NE(m_link.entryPoints().m_pfnQZ_Icc_Convert2, nullptr);
}

// A library without the scan-time exports still loads. convertRow, initial and adjust then return
// false, and convertRow leaves the row unchanged.
TEST_F(ColourLinkTest, ScanCallsTheLibraryLacksAreSkipped)
{
    installLibrary(QStringLiteral("libtintovar-test-hueset-no-scan-calls.so"));
    writePresetFile();
    writeSettings("[Model]\n" + kProductName.toUtf8() + "=warm.icc\n");
    writeProfile(QStringLiteral("warm.icc"));
    ASSERT_TRUE(load()) << m_link.failureText().toStdString();

    std::array<std::uint8_t, 6> row = {10, 20, 30, 40, 50, 60};
    const std::array<std::uint8_t, 6> before = row;
    // One zeroed 256-entry table serves for all three channels.
    std::array<std::uint8_t, 256> table{};
    EXPECT_FALSE(m_link.convertRow(row.data(), 2));
    EXPECT_EQ(row, before);
    EXPECT_FALSE(m_link.initial(850));
    EXPECT_FALSE(m_link.adjust(0.0, 0.0, 0.0, table.data(), table.data(), table.data(), 256));
}

// The preset file is checked before the profile is set: the library is already loaded, yet no call
// reaches it.
TEST_F(ColourLinkTest, FailsWithoutThePresetFileBeforeSettingTheProfile)
{
    installLibrary();
    writeSettings("[Model]\n" + kProductName.toUtf8() + "=warm.icc\n");
    writeProfile(QStringLiteral("warm.icc"));

    EXPECT_FALSE(load());
    EXPECT_EQ(m_link.failure(), ColourSetupFailure::PresetFileMissing);
    EXPECT_TRUE(m_link.isLoaded());
    EXPECT_TRUE(calls().isEmpty()) << "the profile must not be set";

    // A folder that has the preset file's name still counts as a missing preset file.
    ASSERT_TRUE(QDir().mkpath(m_scannerFolder + "hueset.qzc"));
    EXPECT_FALSE(load()) << "a folder is no preset file";
    EXPECT_EQ(m_link.failure(), ColourSetupFailure::PresetFileMissing);
}

// Each case leaves the profile unusable in its own way.
enum class BadProfile { Missing, NoModelEntry, Greyscale, NotAProfile };

const char* nameOf(BadProfile badProfile)
{
    switch (badProfile) {
    case BadProfile::Missing: return "Missing";
    case BadProfile::NoModelEntry: return "NoModelEntry";
    case BadProfile::Greyscale: return "Greyscale";
    case BadProfile::NotAProfile: return "NotAProfile";
    }
    return "Unknown";
}

void PrintTo(BadProfile badProfile, std::ostream* stream)
{
    *stream << nameOf(badProfile);
}

class RejectedProfileTest : public ColourLinkTest, public ::testing::WithParamInterface<BadProfile> {};

TEST_P(RejectedProfileTest, FailsWhenTheLibraryRefusesTheProfile)
{
    installLibrary();
    writePresetFile();
    // The path the library is expected to receive; every case except NoModelEntry names
    // scanner.icc.
    QString expectedPath = m_colourFolder + "scanner.icc";
    ASSERT_TRUE(QDir().mkpath(m_colourFolder));
    switch (GetParam()) {
    case BadProfile::Missing:
        writeSettings("[Model]\n" + kProductName.toUtf8() + "=scanner.icc\n");
        break;
    case BadProfile::NoModelEntry:
        writeSettings("[Model]\nAnother Scanner=scanner.icc\n");
        writeProfile(QStringLiteral("scanner.icc"));
        // With no entry for this product the profile name is empty, so the library receives the
        // colour folder itself.
        expectedPath = m_colourFolder;
        break;
    case BadProfile::Greyscale: {
        writeSettings("[Model]\n" + kProductName.toUtf8() + "=scanner.icc\n");
        const QByteArray grey = test::greyProfile();
        ASSERT_FALSE(grey.isEmpty()) << "Little CMS cannot make the grey profile";
        test::writeFile(expectedPath, grey);
        break;
    }
    case BadProfile::NotAProfile:
        writeSettings("[Model]\n" + kProductName.toUtf8() + "=scanner.icc\n");
        test::writeFile(expectedPath, QByteArray(512, 'x'));
        break;
    }

    EXPECT_FALSE(load());
    EXPECT_EQ(m_link.failure(), ColourSetupFailure::ProfileRejected);
    const QList<ColourCall> log = calls();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].field("path"), QFile::encodeName(expectedPath));
    // Every bad profile still reaches the library, which refuses it with a logged result of
    // 0xFFFF, and the link then reports ProfileRejected.
    EXPECT_EQ(log[0].intField("result"), 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(Table, RejectedProfileTest,
                         ::testing::Values(BadProfile::Missing, BadProfile::NoModelEntry, BadProfile::Greyscale,
                                           BadProfile::NotAProfile),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// The file name has non-ASCII letters and makes the encoded path longer than 63 bytes. A path that
// was cut short or wrongly encoded would then fail to match the logged one, and a result of 0
// shows that the library opened the file.
TEST_F(ColourLinkTest, PassesALongProfilePathWhole)
{
    const QString longName = QStringLiteral("Farbprofil für den Flachbettscanner mit Dokumenteneinzug, Ausgabe 2.icc");
    const QString profilePath = setUpCompleteScanner(QByteArray(), longName);
    ASSERT_GT(QFile::encodeName(profilePath).size(), 63);

    ASSERT_TRUE(load()) << m_link.failureText().toStdString();
    const QList<ColourCall> log = calls();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].field("path"), QFile::encodeName(profilePath));
    EXPECT_EQ(log[0].intField("result"), 0) << "the library opened the file the path names";
}

// Red, green, blue patches: black, white, grey, skin, foliage, sky.
const std::vector<std::uint8_t> kPatches = {0,   0,   0,   255, 255, 255, 128, 128, 128,
                                            200, 150, 120, 40,  120, 50,  90,  140, 220};

// Runs once for each intent from 0 to 3, using the cool matrix-shaper profile.
class ConversionTest : public ColourLinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(ConversionTest, ConvertsRowsInPlaceAsLittleCmsDoes)
{
    const int intent = GetParam();
    const QString profilePath =
        setUpCompleteScanner(QStringLiteral("Intent=%1\n").arg(intent).toUtf8(), QStringLiteral("cool.icc"),
                             SampleCast::Cool);
    ASSERT_TRUE(load()) << m_link.failureText().toStdString();

    std::vector<std::uint8_t> row = kPatches;
    const int pixels = static_cast<int>(row.size() / 3);
    ASSERT_TRUE(m_link.convertRow(row.data(), pixels));

    // Little CMS converts the same patches directly with the same profile and intent. The link's
    // result must match it byte for byte, and it must also differ from the input, so a row left
    // untouched cannot pass.
    const std::vector<std::uint8_t> expected = test::convertedByLittleCms(profilePath, kPatches, intent);
    ASSERT_EQ(expected.size(), kPatches.size());
    EXPECT_EQ(row, expected);
    EXPECT_NE(row, kPatches);

    const QList<ColourCall> log = calls();
    // The log holds the profile call and then one conversion call for the whole row; inPlace 1
    // means the same buffer served as both input and output.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1].entryPoint, "QZ_Icc_Convert2");
    EXPECT_EQ(log[1].intField("pixels"), pixels);
    EXPECT_EQ(log[1].intField("inPlace"), 1);
}

INSTANTIATE_TEST_SUITE_P(Intents, ConversionTest, ::testing::Values(0, 1, 2, 3));

// Where two images first differ; -1 when they are alike.
long long firstDifferentByte(const imaging::DibImage& first, const imaging::DibImage& second)
{
    return test::firstDifferentByte({first.pixels(), first.sizeInBytes()}, {second.pixels(), second.sizeInBytes()});
}

TEST_F(ColourLinkTest, TheSampleLibraryAllowsConcurrentConversion)
{
    setUpCompleteScanner();
    ASSERT_TRUE(load()) << m_link.failureText().toStdString();

    EXPECT_NE(m_link.entryPoints().m_pfnQZ_Icc_Concurrent, nullptr);
    EXPECT_TRUE(m_link.allowsConcurrentConversion());
    const QList<ColourCall> log = calls();
    // After the profile call, the library was asked through QZ_Icc_Concurrent.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1].entryPoint, "QZ_Icc_Concurrent");
}

TEST_F(ColourLinkTest, ALibraryThatDoesNotSaySoIsNotConvertedConcurrently)
{
    // This test library also lacks QZ_Icc_Concurrent, so the link reports that the conversion may
    // not run on several threads.
    installLibrary(QStringLiteral("libtintovar-test-hueset-no-set-intent.so"));
    writePresetFile();
    writeSettings("[Model]\n" + kProductName.toUtf8() + "=warm.icc\n");
    writeProfile(QStringLiteral("warm.icc"));
    ASSERT_TRUE(load()) << m_link.failureText().toStdString();

    EXPECT_EQ(m_link.entryPoints().m_pfnQZ_Icc_Concurrent, nullptr);
    EXPECT_FALSE(m_link.allowsConcurrentConversion());
    m_link.unload();
    EXPECT_FALSE(m_link.allowsConcurrentConversion()) << "nothing to ask once unloaded";
}

// The page converted in bands on both cores through the real library equals,
// byte for byte, the page converted row by row on one thread.
TEST_F(ColourLinkTest, ConcurrentPageConversionEqualsTheRowByRowOne)
{
    setUpCompleteScanner(QByteArray("Intent=1\n"));
    ASSERT_TRUE(load()) << m_link.failureText().toStdString();
    ASSERT_TRUE(m_link.allowsConcurrentConversion());

    // A page of random bytes: 824 times 3 is 2472 bytes a row, which over 1169 rows makes
    // 2,889,768 bytes.
    constexpr int kWidth = 824;
    constexpr int kHeight = 1169;
    std::vector<std::uint8_t> page(static_cast<std::size_t>(kWidth) * 3 * kHeight);
    // A fixed seed gives the same page on every run, so a failure can be repeated.
    std::mt19937 generator(31);
    std::uniform_int_distribution<int> level(0, 255);
    for (std::uint8_t& byte : page)
        byte = static_cast<std::uint8_t>(level(generator));
    const imaging::RowConversion convert = [this](std::uint8_t* row, int pixels) { m_link.convertRow(row, pixels); };

    // Three images from the same page: one left unconverted, one converted row by row on one
    // thread, and one converted on several threads through the same link.
    const imaging::DibImage plain = imaging::imageFromScanBuffer(page.data(), kWidth, kHeight, kWidth * 3);
    const imaging::DibImage rowByRow = imaging::imageFromScanBuffer(page.data(), kWidth, kHeight, kWidth * 3, convert,
                                                                    imaging::ConversionThreads::One);
    const imaging::DibImage concurrent = imaging::imageFromScanBuffer(page.data(), kWidth, kHeight, kWidth * 3,
                                                                      convert, imaging::ConversionThreads::Several);

    ASSERT_TRUE(concurrent.hasGeometry(kWidth, kHeight));
    ASSERT_TRUE(rowByRow.hasGeometry(kWidth, kHeight));
    EXPECT_EQ(firstDifferentByte(concurrent, rowByRow), -1);
    EXPECT_NE(firstDifferentByte(concurrent, plain), -1) << "the page must have been converted";
    const QList<ColourCall> log = calls();
    // Each of the two converted images calls QZ_Icc_Convert2 once a row, which makes 2 × 1169 =
    // 2338 calls. Log lines from concurrent calls that ran into each other would change this
    // count.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const ColourCall& call) { return call.entryPoint == "QZ_Icc_Convert2"; }),
              2 * kHeight)
        << "one call a row, whole lines intact in the log";
}

struct CastCase {
    SampleCast cast;
    int redMinusBlueSign;  // which way the conversion tips a neutral grey
};

// Only Warm and Cool are named; any other cast prints as Cool.
const char* nameOf(SampleCast cast)
{
    return cast == SampleCast::Warm ? "Warm" : "Cool";
}

void PrintTo(const CastCase& castCase, std::ostream* stream)
{
    *stream << nameOf(castCase.cast);
}

class CastTest : public ColourLinkTest, public ::testing::WithParamInterface<CastCase> {};

TEST_P(CastTest, ConversionVisiblyTakesTheCastOutOfGrey)
{
    setUpCompleteScanner(QByteArray(), QStringLiteral("scanner.icc"), GetParam().cast);
    ASSERT_TRUE(load()) << m_link.failureText().toStdString();

    std::array<std::uint8_t, 3> grey = {128, 128, 128};
    ASSERT_TRUE(m_link.convertRow(grey.data(), 1));

    // For the warm profile the sign is -1, so red must end at least 12 levels below blue. For
    // example, grey 128,128,128 becoming 120,128,136 gives -16, and -16 times -1 is 16, which
    // passes.
    const int redMinusBlue = int(grey[0]) - int(grey[2]);
    constexpr int kVisibleDifference = 12;
    EXPECT_GE(redMinusBlue * GetParam().redMinusBlueSign, kVisibleDifference)
        << "grey became " << int(grey[0]) << "," << int(grey[1]) << "," << int(grey[2]);
}

INSTANTIATE_TEST_SUITE_P(Casts, CastTest,
                         ::testing::Values(CastCase{SampleCast::Warm, -1}, CastCase{SampleCast::Cool, +1}),
                         [](const auto& info) { return std::string(nameOf(info.param.cast)); });

// The look-up-table profile renders each intent in its own way, so whichever
// intent the settings name is the one the conversion uses.
TEST_F(ColourLinkTest, TheLookUpTableProfileGivesEachIntentItsOwnResult)
{
    installLibrary();
    writePresetFile();
    // The look-up-table form of the cool profile, in place of the matrix-shaper form the other
    // tests use.
    const QString profilePath = writeProfile(QStringLiteral("tables.icc"), SampleCast::Cool, SampleProfileForm::LookUpTables);
    // The patches, then the primaries and secondaries and two more greys.
    std::vector<std::uint8_t> patches = kPatches;
    // Eight more pixels, fourteen in all.
    patches.insert(patches.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255, 64, 64, 64,
                                   192, 192, 192});

    std::array<std::vector<std::uint8_t>, 4> converted;
    for (int intent = 0; intent < 4; ++intent) {
        SCOPED_TRACE("Intent=" + std::to_string(intent));
        // The settings are rewritten for each intent without ApplyICC, and the link is unloaded at
        // the end of each round so that the next load reads the new settings.
        writeSettings("[Model]\n" + kProductName.toUtf8() + "=tables.icc\n[Custom]\nIntent=" + QByteArray::number(intent)
                      + "\n");
        ASSERT_TRUE(load()) << m_link.failureText().toStdString();
        std::vector<std::uint8_t> row = patches;
        ASSERT_TRUE(m_link.convertRow(row.data(), static_cast<int>(row.size() / 3)));
        EXPECT_EQ(row, test::convertedByLittleCms(profilePath, patches, intent));
        converted[static_cast<std::size_t>(intent)] = row;
        m_link.unload();
    }
    // All six pairs of intents must give different rows.
    for (std::size_t first = 0; first < converted.size(); ++first)
        for (std::size_t second = first + 1; second < converted.size(); ++second)
            EXPECT_NE(converted[first], converted[second]) << "intents " << first << " and " << second;
}

TEST_F(ColourLinkTest, ScanPreparationCallsReachTheLibrary)
{
    setUpCompleteScanner();
    ASSERT_TRUE(load()) << m_link.failureText().toStdString();

    std::array<std::uint8_t, 256> identity{};
    for (std::size_t level = 0; level < identity.size(); ++level)
        identity[level] = static_cast<std::uint8_t>(level);
    // The same identity table is passed for all three channels, so samePointers is logged as 1 and
    // red and blue both log as the table's hex.
    EXPECT_TRUE(m_link.adjust(0.0, 0.0, 0.0, identity.data(), identity.data(), identity.data(), 256));
    EXPECT_TRUE(m_link.initial(850));
    // A value far above 850, 1169 × 2552 = 2,983,288, must reach the library unchanged.
    EXPECT_TRUE(m_link.initial(1169u * 2552u));

    const QList<ColourCall> log = calls();
    // The profile call, then Adjust and the two Initial calls, in the order they were made.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[1].entryPoint, "QZ_Icc_Adjust");
    EXPECT_EQ(log[1].field("reals"), "0,0,0");
    EXPECT_EQ(log[1].intField("length"), 256);
    EXPECT_EQ(log[1].intField("samePointers"), 1);
    const QByteArray identityHex = QByteArray(reinterpret_cast<const char*>(identity.data()), 256).toHex();
    EXPECT_EQ(log[1].field("red"), identityHex);
    EXPECT_EQ(log[1].field("blue"), identityHex);
    EXPECT_EQ(log[2].entryPoint, "QZ_Icc_Initial");
    EXPECT_EQ(log[2].field("value"), "850");
    EXPECT_EQ(log[3].field("value"), QByteArray::number(1169u * 2552u));
}

TEST_F(ColourLinkTest, UnloadForgetsTheLibrary)
{
    setUpCompleteScanner();
    ASSERT_TRUE(load()) << m_link.failureText().toStdString();

    m_link.unload();

    EXPECT_FALSE(m_link.isLoaded());
    EXPECT_EQ(m_link.entryPoints().m_pfnQZ_Icc_SetProfile, nullptr);
    std::array<std::uint8_t, 3> pixel = {128, 128, 128};
    EXPECT_FALSE(m_link.convertRow(pixel.data(), 1));
    EXPECT_FALSE(m_link.initial(1));
    // Only the profile call from load() is in the log.
    EXPECT_EQ(calls().size(), 1) << "nothing reaches an unloaded library";
}

} // namespace
} // namespace tintovar::colour
