/*
 * Lays out the three sample scanners below a root folder. For each scanner, installScanner creates
 * its folder and the shared colour folder, copies the driver and colour library from the build,
 * then writes the description, settings, preset and language files and the ICC profile.
 * ScannerContents holds everything that differs between the scanners, and the Installer turns each
 * step into a true/false result with a reason. installSampleRoot runs installScanner for the
 * flatbed, the feeder scanner and SANE's test device in that order. Every step is joined by &&, so
 * the first failure stops all later steps, and files already written stay where they are.
 */
#include "SampleInstallation.h"

#include "SampleProfiles.h"
#include "SaneScannerFiles.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tintovar::sample {

using samples::SampleCast;
using samples::SampleProfileForm;
using samples::sampleScannerProfile;

namespace {

// What sets one sample scanner apart from the others.
struct ScannerContents {
    // Bound to the function-local static returned by flatbedScanner(), twinScanner() or
    // saneTestScanner(), which lives until the program ends.
    const SampleScanner& scanner;
    SampleCast cast;
    SampleProfileForm profileForm;
    // Whether the driver delivers the page in the raw colours the profile
    // describes (the sample driver's Profile key).
    bool sensorProfile;
    // One name serves both the library copied from the library folder and its copy in the
    // scanner's folder.
    QString driverFileName;
    // The driver's settings file in the scanner's folder; installScanner adds a Profile line to
    // driverSettings when sensorProfile is set.
    QString driverSettingsFileName;
    QByteArray driverSettings;
    // The contents of scanner.ini: a [LANGUAGE] choice followed by status texts. The feeder
    // scanner lists German before English.
    QByteArray scannerIni;
    // The contents of VIZUD.INI. Grabwell_lng.ini below gets a short [Language] section.
    QByteArray vizudIni;
    QByteArray grabwellIni;
    // Written as ApplyICC=1 or ApplyICC=0 in hueset.ini. Only the flatbed sets it.
    bool applyIcc;
};

// Dialog texts in one section per language. The feeder scanner joins the German section and this
// one with a newline, so both sections end up in a single file.
constexpr const char* englishTexts = R"([English]
Tintovar=Tintovar:
IDC_Scan=Scan
ID_CANCEL=Close
Add=Add
Delete=Delete
szReset=Reset
Custom=Custom
szAdjustment=Adjustment:
IDC_Profile=Presets
IDC_Brightness=Brightness:
IDC_Contrast=Contrast:
szHighlight=Highlight:
szShadow=Shadow:
szGamma=Gamma:
IDC_DingBrowse=Preset...
List=Delete Preset
IDC_OK=OK
IDD_SaveProfileDlg=Add Preset
)";

constexpr const char* germanTexts = R"([Deutsch]
Tintovar=Tintovar:
IDC_Scan=Scannen
ID_CANCEL=Schließen
Add=Neu
Delete=Löschen
szReset=Zurück
Custom=Vorgabe
szAdjustment=Anpassung:
IDC_Profile=Vorgaben
IDC_Brightness=Helligkeit:
IDC_Contrast=Kontrast:
szHighlight=Lichter:
szShadow=Schatten:
szGamma=Gamma:
IDC_DingBrowse=Vorgabe...
List=Vorgabe löschen
IDC_OK=OK
IDD_SaveProfileDlg=Vorgabe hinzufügen
)";

// Texts for the status codes the sample driver can report.
constexpr const char* englishErrors = R"([English]
Err129=The scanner does not answer. Check that it is connected and switched on.
Err1=The scanner's lid is open.
Err2=Paper jam in the document feeder.
Err3=The lamp has failed.
)";

// The feeder scanner puts this section first, then a newline, then englishErrors.
constexpr const char* germanErrors = R"([Deutsch]
Err129=Der Scanner antwortet nicht. Bitte prüfen Sie, ob er angeschlossen und eingeschaltet ist.
Err1=Der Scannerdeckel ist offen.
Err2=Papierstau im Einzug.
Err3=Die Lampe ist ausgefallen.
)";

// Maps the product name to the profile file name. For the flatbed this gives "[Model]\nTintovar
// Flatbed=TintovarSampleFlatbed.icc\n\n[Custom]\nApplyICC=1\nIntent=0\nColorSpace=10\n".
QByteArray huesetIni(const SampleScanner& scanner, bool applyIcc)
{
    return "[Model]\n" + scanner.productName.toUtf8() + '=' + scanner.profileName.toUtf8()
           + "\n\n[Custom]\nApplyICC=" + (applyIcc ? "1" : "0") + "\nIntent=0\nColorSpace=10\n";
}

// Content of device.ini: the driver library's file name and the product name.
QByteArray descriptionFile(const ScannerContents& contents)
{
    return "[DS]\nINTERFACE=" + contents.driverFileName.toUtf8()
           + "\nPRODUCTNAME=" + contents.scanner.productName.toUtf8() + '\n';
}

// Three opaque 256-byte records that every preset file starts with.
QByteArray presetFileHeader()
{
    // Three zero-filled records of 256 bytes. The signature goes at the start of the first record,
    // and the last byte of each record is set to 1, 2 and 3 (offsets 255, 511 and 767).
    QByteArray header(768, '\0');
    const QByteArray signature = "Tintovar preset file\n";
    header.replace(0, signature.size(), signature);
    for (int record = 0; record < 3; ++record)
        header[record * 256 + 255] = static_cast<char>(record + 1);
    return header;
}

// Collects the steps of an installation. Each method returns false on failure and leaves the
// reason in the caller's error text, so one && chain can stop at the first failure.
class Installer {
public:
    explicit Installer(QString* errorText)
        : m_errorText(errorText)
    {
    }

    bool makeFolder(const QString& path)
    {
        // mkpath also returns true when the folder is already there, which makes a second run
        // succeed.
        if (QDir().mkpath(path))
            return true;
        return failed(path, QStringLiteral("the folder cannot be created"));
    }

    bool writeIfMissing(const QString& path, const QByteArray& contents)
    {
        // An existing file counts as done, even if its contents differ, so a user's presets and
        // values survive.
        if (QFileInfo::exists(path))
            return true;
        return write(path, contents);
    }

    // The libraries are build products, not user data: replace a stale copy.
    bool copyLibrary(const QString& source, const QString& target)
    {
        QFile sourceFile(source);
        if (!sourceFile.open(QIODevice::ReadOnly))
            return failed(source, sourceFile.errorString());
        const QByteArray contents = sourceFile.readAll();
        // If the target is missing or unreadable, the open or the comparison fails and the file is
        // written. An identical copy is left untouched.
        QFile existing(target);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents)
            return true;
        return write(target, contents);
    }

    bool writeProfileIfMissing(const QString& path, SampleCast cast, SampleProfileForm form)
    {
        // The existence check comes first, so Little CMS builds a profile only when the file is
        // missing.
        if (QFileInfo::exists(path))
            return true;
        const QByteArray profile = sampleScannerProfile(cast, form);
        if (profile.isEmpty())
            return failed(path, QStringLiteral("Little CMS cannot build the ICC profile"));
        return write(path, profile);
    }

private:
    bool write(const QString& path, const QByteArray& contents)
    {
        // The error text pointer is passed on, so writeFileSafely reports its own failures.
        return platform::writeFileSafely(path, contents, m_errorText);
    }

    bool failed(const QString& path, const QString& reason)
    {
        // errorText may be null; the failure is still returned as false.
        if (m_errorText != nullptr)
            *m_errorText = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    }

    QString* m_errorText;
};

bool installScanner(Installer& installer, const QString& root, const QString& libraryFolder,
                    const ScannerContents& contents)
{
    // With root "/r/", the flatbed gets folder /r/twain_32/Flatbed/ and profile
    // /r/system32/spool/drivers/color/TintovarSampleFlatbed.icc, and the Profile line reads
    // ../../system32/spool/drivers/color/TintovarSampleFlatbed.icc.
    const QString folder = root + QStringLiteral("twain_32/") + contents.scanner.folderName + '/';
    const QString colourFolder = root + QStringLiteral("system32/spool/drivers/color/");
    const QString libraries = QDir(libraryFolder).absolutePath() + '/';
    const QString profile = colourFolder + contents.scanner.profileName;
    QByteArray driverSettings = contents.driverSettings;
    // Relative, so the installation still works when its root is moved.
    if (contents.sensorProfile)
        driverSettings += "Profile=" + QDir(folder).relativeFilePath(profile).toUtf8() + '\n';

    // The folders are made first because every later step writes into them. The colour library
    // always gets the name Hueset.dll, whatever its source name.
    return installer.makeFolder(folder) && installer.makeFolder(colourFolder)
           && installer.copyLibrary(libraries + contents.driverFileName,
                                    folder + contents.driverFileName)
           && installer.copyLibrary(libraries + sampleColourLibraryFileName,
                                    folder + QStringLiteral("Hueset.dll"))
           && installer.writeIfMissing(folder + QStringLiteral("device.ini"),
                                       descriptionFile(contents))
           && installer.writeIfMissing(folder + contents.driverSettingsFileName,
                                       driverSettings)
           && installer.writeIfMissing(folder + QStringLiteral("hueset.ini"),
                                       huesetIni(contents.scanner, contents.applyIcc))
           && installer.writeIfMissing(folder + QStringLiteral("hueset.qzc"), presetFileHeader())
           && installer.writeIfMissing(folder + QStringLiteral("scanner.ini"), contents.scannerIni)
           && installer.writeIfMissing(folder + QStringLiteral("VIZUD.INI"), contents.vizudIni)
           && installer.writeIfMissing(folder + QStringLiteral("Grabwell_lng.ini"),
                                       contents.grabwellIni)
           && installer.writeProfileIfMissing(profile, contents.cast, contents.profileForm);
}

} // namespace

// Each of these scanner functions builds its object on the first call and returns that same object
// afterwards.
const SampleScanner& flatbedScanner()
{
    static const SampleScanner scanner{QStringLiteral("Flatbed"),
                                       QStringLiteral("Tintovar Flatbed"),
                                       QStringLiteral("TintovarSampleFlatbed.icc")};
    return scanner;
}

const SampleScanner& twinScanner()
{
    static const SampleScanner scanner{QStringLiteral("FlatbedFeeder"),
                                       QStringLiteral("Tintovar Flatbed ADF"),
                                       QStringLiteral("TintovarSampleFeeder.icc")};
    return scanner;
}

const SampleScanner& saneTestScanner()
{
    static const SampleScanner scanner{QStringLiteral("SaneTest"),
                                       QStringLiteral("SANE Test Device"),
                                       QStringLiteral("TintovarSaneTest.icc")};
    return scanner;
}

bool installSampleRoot(const QString& root, const QString& libraryFolder, QString* errorText)
{
    // Absolute and ending in '/', because installScanner joins its paths onto it by plain
    // concatenation.
    const QString rootFolder = QDir(root).absolutePath() + '/';
    Installer installer(errorText);

    const QString sampleDriver = QString::fromLatin1(sampleDriverFileName);
    const QString sampleDriverSettings = QStringLiteral("sample-driver.conf");
    // Fields in declaration order: scanner, cast, profile form, sensorProfile, driver file,
    // settings file, settings, scanner.ini, VIZUD.INI, Grabwell_lng.ini, applyIcc.
    const ScannerContents flatbed{
        flatbedScanner(),
        SampleCast::Warm,
        SampleProfileForm::MatrixShaper,
        true,
        sampleDriver,
        sampleDriverSettings,
        QByteArray("[Driver]\nModel=Tintovar Flatbed\nSourceFlags=0x80\nModeFlags=0\n"
                   "PixelAlign=8\nMaxWidth=2550\nLampStatus=0,2,2,1\nPage=chart\n"),
        QByteArray("[LANGUAGE]\nLANGUAGE=English\n\n") + englishErrors,
        englishTexts,
        "[Language]\nIDC_027=Select Scanner\nIDC_016=OK\n",
        true,
    };
    const ScannerContents twin{
        twinScanner(),
        SampleCast::Cool,
        // Tables per rendering intent, so the intent in hueset.ini shows.
        SampleProfileForm::LookUpTables,
        true,
        sampleDriver,
        sampleDriverSettings,
        QByteArray("[Driver]\nModel=Tintovar Flatbed ADF\nSourceFlags=0xA0\n"
                   "ModeFlags=0x20\nPixelAlign=4\nMaxWidth=2550\nLampStatus=1\nFeederPaper=0\n"
                   "Page=chart\n"),
        QByteArray("[LANGUAGE]\nLANGUAGE=Deutsch\n\n") + germanErrors + '\n' + englishErrors,
        QByteArray(germanTexts) + '\n' + englishTexts,
        "[Language]\nIDC_027=Scanner auswählen\nIDC_016=OK\n",
        false,
    };
    // SANE's own test device, through the SANE driver.
    const ScannerContents saneTest{
        saneTestScanner(),
        SampleCast::Warm,
        SampleProfileForm::MatrixShaper,
        false,
        QString::fromLatin1(sane_driver::saneDriverFileName),
        QString::fromLatin1(sane_driver::saneDriverSettingsFileName),
        sane_driver::testDeviceSettings,
        QByteArray("[LANGUAGE]\nLANGUAGE=English\n\n") + sane_driver::englishStatusTexts,
        englishTexts,
        "[Language]\nIDC_027=Select Scanner\nIDC_016=OK\n",
        false,
    };
    // The installation stops at the first scanner that fails, so any scanners after it are not
    // installed.
    return installScanner(installer, rootFolder, libraryFolder, flatbed)
           && installScanner(installer, rootFolder, libraryFolder, twin)
           && installScanner(installer, rootFolder, libraryFolder, saneTest);
}

} // namespace tintovar::sample
