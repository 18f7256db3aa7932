/*
 * Tests of the main dialog from start-up to close, without scanning. They check the initial
 * labels, ranges and enabled states, translated and customised texts, and the preset count taken
 * from the preset file's length. They also check colour settings passed to the colour library,
 * what closing writes, and how each broken installation fails. Each test prepares files in the
 * sample installation and then calls `start`, recording shown messages through `messages`. Failure
 * cases compare a file-system `snapshot` before and after to prove a failed start changes nothing.
 * Standard error is redirected with a small descriptor-swapping helper to read what the program
 * prints.
 */
#include "MainDialogFixture.h"

#include "WidgetDriving.h"

#include "ColourLog.h"
#include "DriverLog.h"
#include "platform/ProfileFile.h"
#include "presets/PresetFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cstdio>

#include <unistd.h>

#include <functional>

namespace tintovar::test {
namespace {

// Unlike the scan tests, this list includes Delete (1042), because at start every one of these is
// disabled.
constexpr int adjustmentAndPresetControls[] = {1021, 1022, 1023, 1024, 1030, 1045, 1046,
                                               1047, 1048, 1049, 1019, 1042, 1066, 1012};

// Settings texts on one line, for test names.
std::string oneLine(const char* text)
{
    // Turns each newline into "; " so multi-line settings print as a readable single-line
    // parameter name.
    return QString::fromUtf8(text).replace('\n', QLatin1String("; ")).toStdString();
}

using StartUp = MainDialogFixture;

// Start-up on the first scanner shows its title and English texts, and only Scan, Close and the
// colour checkbox (1075) are enabled.
TEST_F(StartUp, OpensOnTheChosenScannerWithItsTextsAndOnlyScanEnabled)
{
    ASSERT_TRUE(start(0));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(dialog->windowTitle(), "Tintovar: Tintovar Flatbed");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    // The maximize button hint is cleared so the fixed-layout dialog cannot be maximized.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);

    const std::pair<int, const char*> texts[] = {
        {1002, "Scan"},        {2, "Close"},          {1019, "Add"},
        {1042, "Delete"},      {1066, "Reset"},       {1050, "Adjustment"},
        {1072, "Presets"},     {1067, "Brightness:"}, {1068, "Contrast:"},
        {1069, "Highlight:"},  {1070, "Shadow:"},     {1071, "Gamma:"},
        {1074, "Preset:"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(controlText(id), text) << "control " << id;

    for (int id : adjustmentAndPresetControls)
        EXPECT_FALSE(platform::controlById(*dialog, id)->isEnabled()) << "control " << id;
    for (int id : {1002, 2, 1075})
        EXPECT_TRUE(platform::controlById(*dialog, id)->isEnabled()) << "control " << id;

    // Before any scan the combo lists only "None" and selects nothing, so the current index is -1.
    EXPECT_EQ(comboEntries(*control<QComboBox>(1012)), QStringList{"None"});
    EXPECT_EQ(control<QComboBox>(1012)->currentIndex(), -1);
}

// Each slider's range, starting position and tick interval, and the text of its paired box.
TEST_F(StartUp, SlidersAndBoxesStartAtTheNeutralValues)
{
    ASSERT_TRUE(start(0));
    struct Expected {
        int slider, edit, minimum, maximum, position, tickInterval;
        const char* text;
    };
    // The gamma slider (1030) works in tenths: position 10 shows "1.0" and the range 1–30 spans
    // 0.1 to 3.0.
    const Expected sliders[] = {
        {1021, 1045, -100, 100, 0, 20, "0"},    {1022, 1046, -100, 100, 0, 20, "0"},
        {1030, 1049, 1, 30, 10, 5, "1.0"},      {1023, 1047, 0, 255, 255, 32, "255"},
        {1024, 1048, 0, 255, 0, 32, "0"},
    };
    for (const Expected& expected : sliders) {
        const QSlider* slider = control<QSlider>(expected.slider);
        EXPECT_EQ(slider->minimum(), expected.minimum) << expected.slider;
        EXPECT_EQ(slider->maximum(), expected.maximum) << expected.slider;
        EXPECT_EQ(slider->value(), expected.position) << expected.slider;
        EXPECT_EQ(slider->tickInterval(), expected.tickInterval) << expected.slider;
        EXPECT_EQ(control<QLineEdit>(expected.edit)->text(), expected.text) << expected.edit;
    }
}

// The second scanner's language file gives German texts, and its colour checkbox starts unticked.
TEST_F(StartUp, TheSecondScannerSpeaksItsOwnLanguage)
{
    ASSERT_TRUE(start(1));
    EXPECT_EQ(dialog->windowTitle(), "Tintovar: Tintovar Flatbed ADF");
    EXPECT_EQ(controlText(1002), "Scannen");
    EXPECT_EQ(controlText(2), "Schließen");
    EXPECT_EQ(controlText(1050), "Anpassung");
    EXPECT_EQ(controlText(1074), "Vorgabe:");
    EXPECT_FALSE(control<QCheckBox>(1075)->isChecked());
}

// With both text files removed, every control falls back to its built-in default, and these differ
// from the texts the language files give.
TEST_F(StartUp, WithoutLanguageFilesEveryTextIsItsDefault)
{
    QFile::remove(flatbedFolder() + "scanner.ini");
    QFile::remove(flatbedFolder() + "VIZUD.INI");
    ASSERT_TRUE(start(0));
    EXPECT_EQ(dialog->windowTitle(), "Tintovar: Tintovar Flatbed");
    const std::pair<int, const char*> texts[] = {
        {1002, "Scan"},         {2, "Cancel"},         {1019, "Add"},
        {1042, "Delete"},       {1066, "Reset"},       {1050, "Adjust"},
        {1072, "Custom Management"}, {1067, "Brightness:"}, {1068, "Contrast:"},
        {1069, "Highlight:"},   {1070, "Shadow:"},     {1071, "Gamma:"},
        {1074, "Browse:"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(controlText(id), text) << "control " << id;
}

// Custom texts are reshaped before use, and "Custom" from VIZUD.INI names the presets.
TEST_F(StartUp, LabelsFollowTheirRulesAndCapacity)
{
    const QString vizud = flatbedFolder() + "VIZUD.INI";
    ASSERT_TRUE(platform::writeProfileString(vizud, u"English", u"szAdjustment", "Tone: fine"));
    ASSERT_TRUE(platform::writeProfileString(vizud, u"English", u"IDC_DingBrowse", "Pick...now"));
    ASSERT_TRUE(platform::writeProfileString(vizud, u"English", u"IDC_Profile", QString(40, 'x')));
    ASSERT_TRUE(platform::writeProfileString(vizud, u"English", u"IDC_Contrast", ""));
    ASSERT_TRUE(platform::writeProfileString(vizud, u"English", u"Custom", "Tuning"));
    writeFile(flatbedFolder() + "hueset.qzc", QByteArray(768 + 2 * 256, '\0'));
    ASSERT_TRUE(start(0));
    // "Tone: fine" keeps only the part before the colon.
    EXPECT_EQ(controlText(1050), "Tone");
    // "Pick...now" is cut at the dots and ends with a colon.
    EXPECT_EQ(controlText(1074), "Pick:");
    // A 40-character text is cut to 31 characters.
    EXPECT_EQ(controlText(1072), QString(31, 'x'));
    EXPECT_EQ(controlText(1068), "");
    // A file of 768 + 2 × 256 bytes holds two presets, named "Tuning 1" and "Tuning 2".
    EXPECT_EQ(comboEntries(*control<QComboBox>(1012)),
              (QStringList{"None", "Tuning 1", "Tuning 2"}));
}

struct PresetFileCase {
    int length;
    int presets;
};

void PrintTo(const PresetFileCase& lengthCase, std::ostream* out)
{
    *out << lengthCase.length << " bytes";
}

class PresetCount : public MainDialogFixture,
                    public testing::WithParamInterface<PresetFileCase> {};

// The number of presets is worked out from the file length: a 768-byte head, then 256 bytes per
// preset. For example, 3072 gives (3072 − 768) / 256 = 9.
TEST_P(PresetCount, ComesFromThePresetFileLength)
{
    writeFile(flatbedFolder() + "hueset.qzc", QByteArray(GetParam().length, '\x5a'));
    ASSERT_TRUE(start(0));
    QStringList expected{"None"};
    for (int number = 1; number <= GetParam().presets; ++number)
        expected << QStringLiteral("Custom %1").arg(number);
    EXPECT_EQ(comboEntries(*control<QComboBox>(1012)), expected);
    EXPECT_EQ(control<QComboBox>(1012)->currentIndex(), -1);
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lengths, PresetCount,
                         // A length that is not whole records is a damaged file:
                         // it lists no presets rather than a torn one.
                         testing::Values(PresetFileCase{768, 0}, PresetFileCase{1024, 1},
                                         PresetFileCase{3072, 9}, PresetFileCase{3328, 10},
                                         PresetFileCase{3327, 0}, PresetFileCase{1000, 0},
                                         PresetFileCase{700, 0}, PresetFileCase{0, 0}));

// A preset file already opened by another `PresetFile` cannot be opened at start, so a message
// names the file and the combo lists no presets.
TEST_F(StartUp, APresetFileHeldByAnotherCopyGivesTheFileErrorAndNoPresets)
{
    writeFile(flatbedFolder() + "hueset.qzc", QByteArray(768 + 256, '\0'));
    presets::PresetFile otherCopy;
    // Kept open for the whole test so the dialog's own open is refused.
    ASSERT_TRUE(otherCopy.open(flatbedFolder() + "hueset.qzc"));

    ASSERT_TRUE(start(0));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(flatbedFolder() + "hueset.qzc"))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(comboEntries(*control<QComboBox>(1012)), QStringList{"None"});
}

// One case for the colour checkbox's starting state, read from hueset.ini.
struct ApplyIccCase {
    const char* contents;  // of hueset.ini's [Custom] section, after the [Model] line
    bool checked;
};

void PrintTo(const ApplyIccCase& iccCase, std::ostream* out)
{
    *out << '"' << oneLine(iccCase.contents) << '"';
}

class ApplyIccAtStart : public MainDialogFixture,
                        public testing::WithParamInterface<ApplyIccCase> {};

TEST_P(ApplyIccAtStart, ComesFromHuesetIni)
{
    writeFile(flatbedFolder() + "hueset.ini",
              QByteArray("[Model]\nTintovar Flatbed=TintovarSampleFlatbed.icc\n[Custom]\n")
                  + GetParam().contents);
    ASSERT_TRUE(start(0));
    EXPECT_EQ(control<QCheckBox>(1075)->isChecked(), GetParam().checked);
    EXPECT_TRUE(control<QCheckBox>(1075)->isEnabled());
}

// A missing `ApplyICC` key ticks the box. The last case shows the key name is read
// case-insensitively and spaces around "=" are ignored.
INSTANTIATE_TEST_SUITE_P(Values, ApplyIccAtStart,
                         testing::Values(ApplyIccCase{"ApplyICC=1\n", true},
                                         ApplyIccCase{"ApplyICC=0\n", false},
                                         ApplyIccCase{"", true},
                                         ApplyIccCase{"applyicc = 0\n", false}));

struct ColourSettingsCase {
    const char* settings;
    int intent;
    int colourSpace;
};

void PrintTo(const ColourSettingsCase& settingsCase, std::ostream* out)
{
    *out << '"' << oneLine(settingsCase.settings) << '"';
}

class ColourSettings : public MainDialogFixture,
                       public testing::WithParamInterface<ColourSettingsCase> {};

// Intent and colour space from hueset.ini reach the colour library's single `QZ_Icc_SetProfile`
// call, with the profile path in the colour folder.
TEST_P(ColourSettings, ReachTheColourLibraryNormalised)
{
    writeFile(flatbedFolder() + "hueset.ini",
              QByteArray("[Model]\nTintovar Flatbed=TintovarSampleFlatbed.icc\n[Custom]\n")
                  + GetParam().settings);
    const QString logPath = logs.filePath("colour.log");
    enableColourLog(flatbedFolder(), logPath);
    ASSERT_TRUE(start(0));

    const QList<ColourCall> calls = readColourLog(logPath);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].entryPoint, "QZ_Icc_SetProfile");
    EXPECT_EQ(calls[0].intField("intent"), GetParam().intent);
    EXPECT_EQ(calls[0].intField("colourSpace"), GetParam().colourSpace);
    EXPECT_EQ(QString::fromUtf8(calls[0].field("path")),
              colourFolder() + "TintovarSampleFlatbed.icc");
}

// Out-of-range values fall back to intent 0 and colour space 10. Intent 3, colour space 40 and
// colour space 0 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Values, ColourSettings,
                         testing::Values(ColourSettingsCase{"", 0, 10},
                                         ColourSettingsCase{"Intent=3\nColorSpace=40\n", 3, 40},
                                         ColourSettingsCase{"Intent=7\nColorSpace=41\n", 0, 10},
                                         ColourSettingsCase{"Intent=-1\nColorSpace=-1\n", 0, 10},
                                         ColourSettingsCase{"Intent=2\nColorSpace=0\n", 2, 0}));

// --- Closing -------------------------------------------------------------

constexpr char startValues[] =
    "[SaveCustom]\nScanTimes=0\nBrightness=0\nContrast=0\nHighlight=255\nShadow=0\nGamma=10\n";

// The three ways of closing the dialog, each run as a parameter case.
enum class CloseBy { CancelButton, EscapeKey, CloseBox };

void PrintTo(CloseBy way, std::ostream* out)
{
    // Indexed by the enum's value, so this order must match `CloseBy`.
    constexpr const char* names[] = {"Cancel button", "Escape key", "close box"};
    *out << names[static_cast<int>(way)];
}

class Closing : public MainDialogFixture, public testing::WithParamInterface<CloseBy> {};

// Every way of closing rejects the dialog, writes the six start values and shuts the driver down
// exactly once, as the last driver call.
TEST_P(Closing, WritesTheSixValuesAndReleasesTheDriver)
{
    const QString driverLog = logDriverCalls(flatbedFolder());
    ASSERT_TRUE(start(0));
    dialog->show();
    // Waits until the window is really shown, so Escape and the close box reach a live window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    switch (GetParam()) {
    case CloseBy::CancelButton:
        QTest::mouseClick(control<QPushButton>(2), Qt::LeftButton);
        break;
    case CloseBy::EscapeKey:
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        break;
    case CloseBy::CloseBox:
        dialog->close();
        break;
    }

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // With no scan, the file holds exactly `startValues`, with the scan count 0 and the neutral
    // slider values.
    EXPECT_EQ(readFile(flatbedFolder() + "TintovarValue.ini"), startValues);
    const QStringList calls = callNames(readDriverLog(driverLog));
    EXPECT_EQ(calls.count("TerminateDriver"), 1);
    EXPECT_EQ(calls.last(), "TerminateDriver");
}

INSTANTIATE_TEST_SUITE_P(Ways, Closing,
                         testing::Values(CloseBy::CancelButton, CloseBy::EscapeKey,
                                         CloseBy::CloseBox));

// Closing rewrites only the [SaveCustom] section. Preset sections, comments and CRLF line ends
// come through byte for byte.
TEST_F(StartUp, ClosingKeepsThePresetSectionsOfTheValuesFile)
{
    const QByteArray presets = "; kept as it is\r\n[Custom 1]\r\nBrightness=-20\r\nGamma=12\r\n";
    writeFile(flatbedFolder() + "TintovarValue.ini",
              presets + "[SaveCustom]\r\nScanTimes=3\r\nGamma=25\r\n");
    ASSERT_TRUE(start(0));
    QTest::mouseClick(control<QPushButton>(2), Qt::LeftButton);
    // Keys already in the section are updated where they stand (ScanTimes, Gamma), and the missing
    // ones are appended after them.
    EXPECT_EQ(readFile(flatbedFolder() + "TintovarValue.ini"),
              presets
                  + "[SaveCustom]\r\nScanTimes=0\r\nGamma=10\r\nBrightness=0\r\nContrast=0\r\n"
                    "Highlight=255\r\nShadow=0\r\n");
}

// --- Failures at start ------------------------------------------------------

struct FailureCase {
    const char* name;
    // Damages the sample installation before `start` is called.
    std::function<void(MainDialogFixture&)> breakInstallation;
    const char* message;
    // False only when the scanner list is never offered, because no scanner folder exists.
    bool listShown = true;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class StartFailure : public MainDialogFixture,
                     public testing::WithParamInterface<FailureCase> {
public:
    // Runs the current case's damage against this fixture.
    void breakIt() { GetParam().breakInstallation(*this); }
};

// Swaps in another build's library under the expected name, so the installation holds a library
// that lacks an entry point.
void replaceFile(const QString& target, const QString& source)
{
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
}

// The driver failure text that the first four driver cases expect, from a missing library up to a
// failing `InitializeDriver`.
constexpr char flatbedErr129[] =
    "The scanner does not answer. Check that it is connected and switched on.";

// Cases run from the scanner folder, through the driver and colour library, to the preset file and
// profile. Each expects the message listed with it.
const FailureCase failureCases[] = {
    {"NoScanner",
     [](MainDialogFixture& fixture) {
         // With the whole scanner folder gone there is no scanner to list.
         QDir(fixture.root.path() + "twain_32").removeRecursively();
     },
     "File not found", false},
    {"DriverMissing",
     [](MainDialogFixture& fixture) {
         QFile::remove(fixture.flatbedFolder() + "tintovar-sample-driver.so");
     },
     flatbedErr129},
    {"DriverWithoutInitializeDriver",
     [](MainDialogFixture& fixture) {
         replaceFile(fixture.flatbedFolder() + "tintovar-sample-driver.so",
                     binaryDir() + "/tintovar-partial-driver.so");
     },
     flatbedErr129},
    {"InitializeDriverFails",
     [](MainDialogFixture& fixture) {
         fixture.setDriverSetting(fixture.flatbedFolder(), "Fail", "InitializeDriver");
     },
     flatbedErr129},
    {"ColourLibraryMissing",
     [](MainDialogFixture& fixture) { QFile::remove(fixture.flatbedFolder() + "Hueset.dll"); },
     "Version not supported"},
    {"ColourLibraryWithoutSetProfile2nd",
     [](MainDialogFixture& fixture) {
         replaceFile(fixture.flatbedFolder() + "Hueset.dll",
                     binaryDir() + "/libtintovar-test-hueset-no-set-profile-2nd.so");
     },
     "Version not supported"},
    {"PresetFileMissing",
     [](MainDialogFixture& fixture) { QFile::remove(fixture.flatbedFolder() + "hueset.qzc"); },
     "Version not supported"},
    {"ProfileMissing",
     [](MainDialogFixture& fixture) {
         QFile::remove(fixture.colourFolder() + "TintovarSampleFlatbed.icc");
     },
     "Version not supported"},
};

TEST_P(StartFailure, ShowsOneMessageAndWritesNothing)
{
    const QString driverLog = logDriverCalls(flatbedFolder());
    breakIt();
    const auto before = snapshot();

    const bool listShown = GetParam().listShown;
    // Start must fail. When a list exists, the fixture chooses from it so start-up reaches the
    // broken part.
    EXPECT_FALSE(start(0, listShown ? ListAnswer::Choose : ListAnswer::None));
    // Destroying the dialog before the snapshot ensures anything it would write on destruction is
    // included in the comparison.
    dialog.reset();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, GetParam().message);
    EXPECT_EQ(messages.shown[0].caption, QCoreApplication::applicationName());
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::Ok);
    // The installation's files after the failed start must match the snapshot taken just after the
    // damage.
    EXPECT_EQ(snapshot(), before);
    // The driver is never shut down, in line with start-up having failed.
    EXPECT_FALSE(callNames(readDriverLog(driverLog)).contains("TerminateDriver"));
}

// The fourth argument names each instance after the case's `name`, such as
// `Causes/StartFailure.NoScanner`.
INSTANTIATE_TEST_SUITE_P(Causes, StartFailure, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// The Err129 text is taken from scanner.ini's section for the language it names, not from
// VIZUD.INI's English section.
TEST_F(StartUp, Err129ComesFromScannerIniInTheScannersLanguage)
{
    // A decoy in VIZUD.INI, which must not be used.
    ASSERT_TRUE(platform::writeProfileString(flatbedFolder() + "VIZUD.INI", u"English", u"Err129",
                                             "not this one"));
    ASSERT_TRUE(platform::writeProfileString(flatbedFolder() + "scanner.ini", u"LANGUAGE",
                                             u"LANGUAGE", "Deutsch"));
    ASSERT_TRUE(platform::writeProfileString(flatbedFolder() + "scanner.ini", u"Deutsch",
                                             u"Err129", "Kein Scanner"));
    setDriverSetting(flatbedFolder(), "Fail", "InitializeDriver");
    EXPECT_FALSE(start(0));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Kein Scanner");
}

// Everything written to standard error while it lives.
class StandardErrorCapture {
public:
    // Flushes pending stderr output first, so it goes to the real stream and not the capture. Then
    // it keeps a duplicate of the real descriptor and points descriptor 2 at a temporary file.
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    // Restores stderr before closing the temporary file, so descriptor 2 never refers to a closed
    // file.
    ~StandardErrorCapture()
    {
        restore();
        std::fclose(m_file);
    }

    // Stops capturing before reading, so output written later goes to the real stream. Then it
    // reads the whole file from the start.
    QByteArray text()
    {
        restore();
        std::rewind(m_file);
        QByteArray captured;
        char buffer[4096];
        // `fread` returns 0 at end of file, which ends the loop.
        while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, m_file))
            captured.append(buffer, static_cast<qsizetype>(read));
        return captured;
    }

private:
    // Idempotent: `m_saved` becomes -1 after the first call, so later calls from `text()` or the
    // destructor do nothing.
    void restore()
    {
        if (m_saved < 0)
            return;
        // Flushes into the temporary file before the descriptor is switched back.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    // Saved copy of the real stderr descriptor, or -1 once it has been restored.
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

// Without a scanner folder, standard error reports where the program looked and mentions the
// `--root` option and the `TINTOVAR_ROOT` variable as other places to look.
TEST_F(StartUp, WithNoScannerTheTerminalLearnsWhereItLookedAndHowToLookElsewhere)
{
    QDir(root.path() + "twain_32").removeRecursively();
    // Created just before `start`, so only the start-up output is captured.
    StandardErrorCapture standardError;
    EXPECT_FALSE(start(0, ListAnswer::None));
    const QByteArray text = standardError.text();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "File not found");
    // The printed path must be the scanner folder in its file-system encoding.
    EXPECT_TRUE(text.startsWith("tintovar: No scanner found in ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QFile::encodeName(root.path() + "twain_32"))) << text.toStdString();
    EXPECT_TRUE(text.contains("--root")) << text.toStdString();
    EXPECT_TRUE(text.contains("TINTOVAR_ROOT")) << text.toStdString();
}

// Dismissing the scanner list with Escape ends start-up with no message and no change to the
// files.
TEST_F(StartUp, ClosingTheScannerListEndsQuietly)
{
    const auto before = snapshot();
    EXPECT_FALSE(start(0, ListAnswer::Escape));
    dialog.reset();
    EXPECT_TRUE(messages.shown.isEmpty());
    // Nothing on disk changed, not even the values file written on a normal close.
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace tintovar::test
