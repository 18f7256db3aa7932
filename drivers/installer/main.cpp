/*
 * Command-line entry point that takes one argument, ROOT, and installs the sample scanners there.
 * It finds the build's libraries either beside the program or in the installed library folder.
 * Exit codes: 0 for success or help, 2 for a wrong argument, 1 when installSampleRoot fails, with
 * its reason on standard error.
 */
#include "SampleInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// %1 is replaced with the SANE configuration folder found by saneConfigurationFolder.
constexpr const char* usage = R"(Usage: tintovar-sample ROOT

Lays out sample scanners below ROOT for trying Tintovar without hardware: a
flatbed, a flatbed with a document feeder (German texts) and SANE's test
device, each with its driver, colour library, ICC profile and settings.
Files already there are kept, so presets and values made since survive;
only the libraries are brought up to date. Then:

  tintovar --root ROOT                      the main program
  tintovar-scan --root ROOT --list          the scanners from the terminal

SANE's test device is found when SANE_CONFIG_DIR names the configuration
that comes with Tintovar (%1), which enables only that device.
)";

// In the build the libraries lie beside the program; installed, in a folder
// of their own below the library folder.
QString libraryFolder(const QString& programFolder)
{
    // The sample driver lying beside the program marks a build tree. Otherwise the build-time
    // relative path is appended, and cleanPath resolves any "..".
    if (QFileInfo::exists(programFolder + QLatin1Char('/') + QLatin1String(tintovar::sample::sampleDriverFileName)))
        return programFolder;
    return QDir::cleanPath(programFolder + QStringLiteral("/" TINTOVAR_INSTALLED_LIBRARY_DIR));
}

QString saneConfigurationFolder(const QString& programFolder)
{
    // Same rule as libraryFolder: a sane-config beside the program wins over the installed
    // location.
    const QString beside = programFolder + QStringLiteral("/sane-config");
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(programFolder + QStringLiteral("/" TINTOVAR_INSTALLED_SANE_CONFIG_DIR));
}

} // namespace

// tintovar-sample ROOT: lays out the sample scanner installation in ROOT.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream errors(stderr);
    const QStringList arguments = application.arguments();
    const QString programFolder = application.applicationDirPath();
    // Help is checked first; the next test would otherwise reject -h and --help as a bad argument.
    if (arguments.size() == 2 && (arguments.at(1) == u"--help" || arguments.at(1) == u"-h")) {
        out << QString::fromLatin1(usage).arg(saneConfigurationFolder(programFolder));
        return 0;
    }
    // Any argument starting with '-' is refused, so a mistyped option is never used as ROOT.
    if (arguments.size() != 2 || arguments.at(1).startsWith(QLatin1Char('-'))) {
        errors << "usage: tintovar-sample ROOT (tintovar-sample --help says more)\n";
        return 2;
    }
    QString errorText;
    if (!tintovar::sample::installSampleRoot(arguments.at(1), libraryFolder(programFolder), &errorText)) {
        errors << "tintovar-sample: " << errorText << '\n';
        return 1;
    }
    return 0;
}
