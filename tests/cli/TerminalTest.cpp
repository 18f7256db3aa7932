/*
 * Runs the built programs as child processes and checks their exit status, exit code and the bytes
 * they write to standard output and standard error. The main program is checked in a terminal:
 * help and version need no display, and a missing or unopenable display ends it with exit code 1
 * and one line of error text. The installation test installs the build into a temporary prefix and
 * checks the installed files and modules. It then uses the installed programs to lay out a sample
 * installation, list it, scan it to PNG and PDF, and read the sample program's help.
 */
#include "CommandRun.h"

#include "app/TerminalStart.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace tintovar::test {
namespace {

TEST(MainProgramInATerminal, HelpAndVersionNeedNoDisplay)
{
    // The first brace group holds the command-line arguments; where a second one appears, it holds
    // NAME=value settings such as DISPLAY or SANE_CONFIG_DIR.
    const CommandResult help = runProgram("tintovar", {{"--help"}});
    const CommandResult version = runProgram("tintovar", {{"--version"}});

    EXPECT_EQ(help.exitCode, 0) << help;
    EXPECT_EQ(help.exitStatus, QProcess::NormalExit);
    // The expected text comes from app::helpText for the same home folder, so changing the wording
    // needs no change here; the output bytes are decoded from the local encoding first.
    EXPECT_EQ(QString::fromLocal8Bit(help.out), app::helpText(QDir::homePath()));
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(version.exitCode, 0) << version;
    EXPECT_EQ(version.out, "tintovar 0.1.0\n");
}

TEST(MainProgramInATerminal, WithoutADisplayItSaysSoInOneLineAndEnds)
{
    const TemporaryFolder root;
    const CommandResult result = runProgram("tintovar", {{"--root", root.path()}});

    // NormalExit together with exit code 1 tells a deliberate error exit apart from an abort or a
    // crash.
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit) << "no abort";
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_EQ(result.errors, app::noDisplayText() + "\n");
    EXPECT_EQ(result.out, "");
}

TEST(MainProgramInATerminal, ADisplayThatCannotBeOpenedIsSaidInOneLineWithoutQtsPluginText)
{
    const TemporaryFolder root;
    for (const QString& setting : {QStringLiteral("DISPLAY=:77"), QStringLiteral("QT_QPA_PLATFORM=nowhere")}) {
        const CommandResult result = runProgram("tintovar", {{"--root", root.path()}, {setting}});

        EXPECT_EQ(result.exitStatus, QProcess::NormalExit) << setting.toStdString() << ": no abort";
        EXPECT_EQ(result.exitCode, 1) << result;
        // Exactly one newline is allowed, so any extra line, such as text from Qt's platform
        // plugins, fails the check.
        EXPECT_EQ(result.errors.count('\n'), 1) << result;
        // The line starts with fixed words and then quotes the very setting that was passed.
        EXPECT_TRUE(result.errors.startsWith("tintovar: needs a graphical display, and the one set (" + setting + ")"))
            << result;
    }
}

// Returns the first file named `name` anywhere under `folder`, or an empty string when there is
// none, so the test need not know which subfolder the modules were installed into.
QString findFile(const QString& folder, const QString& name)
{
    QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

// What `cmake --install` puts in place lays out a sample installation that
// the installed programs work with.
TEST(Installation, TheInstalledProgramsLayOutAWorkingInstallationAndScanIt)
{
    const TemporaryFolder prefix;
    QProcess install;
    install.start(TINTOVAR_CMAKE_COMMAND,
                  {"--install", TINTOVAR_BUILD_DIR, "--prefix", prefix.path()});
    // The test waits up to two minutes (120000 ms) for the install to finish before it fails.
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    for (const char* file : {"bin/tintovar", "bin/tintovar-scan", "bin/tintovar-sample",
                             "share/applications/tintovar.desktop", "share/icons/hicolor/256x256/apps/tintovar.png",
                             "share/tintovar/sane-config/dll.conf", "share/tintovar/sane-config/test.conf"})
        EXPECT_TRUE(QFileInfo::exists(prefix.filePath(file))) << file;
    for (const char* library :
         {"tintovar-sample-driver.so", "libtintovar-hueset.so", "tintovar-sane-driver.so", "tintovar-page-writers.so"})
        EXPECT_FALSE(findFile(prefix.path(), library).isEmpty()) << library;

    const TemporaryFolder root;
    const QString bin = prefix.filePath("bin/");
    // SANE_CONFIG_DIR makes SANE read dll.conf and test.conf from the installed share folder
    // instead of the system one.
    const QString saneConfiguration = "SANE_CONFIG_DIR=" + prefix.filePath("share/tintovar/sane-config");
    const CommandResult laidOut = runProgram(bin + "tintovar-sample", {{root.path()}});
    ASSERT_EQ(laidOut.exitCode, 0) << laidOut;

    const CommandResult listed =
        runProgram(bin + "tintovar-scan", {{"--root", root.path(), "--list"}, {saneConfiguration, kOpensSaneDevice}});
    EXPECT_EQ(listed.exitCode, 0) << listed;
    // Exactly three listed entries must report a flatbed source.
    EXPECT_EQ(listed.out.count("  sources: flatbed"), 3) << listed.out.toStdString();

    writeFile(root.filePath("twain_32/Flatbed/sample-driver.conf"), "[Driver]\nModel=Tintovar Flatbed\nLampStatus=1\n");
    const QString page = prefix.filePath("page.png");
    const CommandResult scanned =
        runProgram(bin + "tintovar-scan", {{"--root", root.path(), "--resolution", "100", "-o", page}});
    EXPECT_EQ(scanned.exitCode, 0) << scanned;
    // value(0) yields an empty size when the file has no page, so a missing page fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(pagesOfFile(page).value(0).size(), QSize(824, 1169));
    // A format the installed page writers module writes.
    const QString document = prefix.filePath("page.pdf");
    const CommandResult written =
        runProgram(bin + "tintovar-scan", {{"--root", root.path(), "--resolution", "100", "-o", document}});
    EXPECT_EQ(written.exitCode, 0) << written;
    EXPECT_TRUE(readFile(document).startsWith("%PDF-"));

    const CommandResult sampleHelp = runProgram(bin + "tintovar-sample", {{"--help"}});
    EXPECT_EQ(sampleHelp.exitCode, 0) << sampleHelp;
    // The help must name the sane-config folder under the install prefix, so the sample program
    // shows where it was installed rather than pointing into the build tree.
    EXPECT_TRUE(sampleHelp.out.contains(prefix.filePath("share/tintovar/sane-config").toLocal8Bit()))
        << sampleHelp.out.toStdString();
}

} // namespace
} // namespace tintovar::test
