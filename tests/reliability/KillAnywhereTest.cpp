// Every write the program makes, killed with SIGKILL at each system call that
// can change a file: at its entry, at its exit, and in the middle of each
// write. After every kill each file holds exactly what it held before or
// exactly what the whole write gives, and the next start works: discovery
// finds the same scanners, the preset file opens, and the same write run again
// succeeds and sweeps away any new file a killed write left beside its target.
//
// A write path is one row of writePaths(): the files before, the files a whole
// write changes, and the write itself, run in a child process: a function of
// the program's units, or a program of its own (execProgram), such as
// tintovar-scan writing a page.

#include "ChildTracer.h"
#include "SampleInstallation.h"
#include "TestSupport.h"

#include "app/Settings.h"
#include "imaging/ToneTable.h"
#include "platform/Folders.h"
#include "platform/ProfileFile.h"
#include "platform/SafeFile.h"
#include "presets/PresetFile.h"
#include "presets/PresetValues.h"
#include "scanner/Discovery.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>

namespace tintovar::test {
namespace {

// The files below a root: path relative to the root, and contents.
using Files = QMap<QString, QByteArray>;

const QString scannerFolderName = QStringLiteral("twain_32/Flatbed/");

QString scannerFolder(const QString& root)
{
    return root + scannerFolderName;
}

Files readFiles(const QString& root)
{
    Files files;
    QDirIterator entries(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        files.insert(path.sliced(root.size()), readFile(path));
    }
    return files;
}

void writeFiles(const QString& root, const Files& files)
{
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        writeFile(root + file.key(), file.value());
}

bool isLeftover(const QString& relativePath)
{
    return platform::isReplacementFileName(QFileInfo(relativePath).fileName());
}

QStringList leftoversIn(const Files& files)
{
    QStringList leftovers;
    for (const QString& path : files.keys()) {
        if (isLeftover(path))
            leftovers << path;
    }
    return leftovers;
}

Files withoutLeftovers(Files files)
{
    for (const QString& path : leftoversIn(files))
        files.remove(path);
    return files;
}

// A header no record resembles, and records that differ at every byte.
QByteArray presetHeader()
{
    QByteArray header(presets::headerSize, '\0');
    for (qsizetype index = 0; index < header.size(); ++index)
        header[index] = static_cast<char>((index * 7 + 3) % 251);
    return header;
}

QByteArray presetRecord(int seed)
{
    QByteArray record(presets::recordSize, '\0');
    for (qsizetype index = 0; index < record.size(); ++index)
        record[index] = static_cast<char>((index + seed * 37) % 256);
    return record;
}

QByteArray valuesFile(int presetCount)
{
    QByteArray contents = "[SaveCustom]\r\nScanTimes=3\r\nBrightness=-20\r\nContrast=0\r\nHighlight=255\r\n"
                          "Shadow=0\r\nGamma=10\r\n";
    for (int number = 1; number <= presetCount; ++number) {
        contents += "\r\n[Custom " + QByteArray::number(number) + "]\r\nBrightness=" + QByteArray::number(number * 10)
                    + "\r\nContrast=-" + QByteArray::number(number) + "\r\nHighlight=250\r\nShadow=" + QByteArray::number(number)
                    + "\r\nGamma=1" + QByteArray::number(number) + "\r\n";
    }
    return contents;
}

// One scanner as its installation lays it out, with `presetCount` presets;
// the values file and "hueset.ini" only when asked for, so a row can see a
// write create them.
Files installation(int presetCount, bool withValuesFile, bool withColourSettings)
{
    Files files;
    files.insert(scannerFolderName + "Flatbed.ini",
                 "[DS]\nINTERFACE=tintovar-sample-driver.so\nPRODUCTNAME=Tintovar Flatbed\n");
    files.insert(scannerFolderName + "scanner.ini", "[LANGUAGE]\nLANGUAGE=English\n");
    QByteArray presetFile = presetHeader();
    for (int number = 1; number <= presetCount; ++number)
        presetFile += presetRecord(number);
    files.insert(scannerFolderName + "hueset.qzc", presetFile);
    if (withColourSettings) {
        files.insert(scannerFolderName + "hueset.ini",
                     "[Model]\nTintovar Flatbed=Flatbed.icc\n\n[Custom]\nApplyICC=1\nIntent=0\nColorSpace=10\n");
    }
    if (withValuesFile)
        files.insert(scannerFolderName + "TintovarValue.ini", valuesFile(presetCount));
    return files;
}

// The writes below follow the main dialog's handlers call for call; each
// returns 0 when every step succeeded, else the number of the step that failed.

// Add: the preset file held and counted, the table appended, the preset's
// values section written.
int addPreset(const QString& root)
{
    const QString folder = scannerFolder(root);
    presets::PresetFile presetFile;
    if (!presetFile.open(presets::presetFilePath(folder)) || !presetFile.isInFormat())
        return 1;
    const int number = presetFile.presetCount() + 1;
    imaging::ToneTable table;
    imaging::BuildToneTable(table, 75, 110, 240, 10, 120.0f);
    if (!presetFile.appendTable(table))
        return 2;
    if (!presets::writePresetValues(app::valueIniPath(folder), number,
                                    {QStringLiteral("-25"), QStringLiteral("10"), QStringLiteral("240"),
                                     QStringLiteral("10"), 12}))
        return 3;
    return 0;
}

// Delete of preset 2: the record taken out of the preset file, the later
// values sections moved down.
int deleteSecondPreset(const QString& root)
{
    const QString folder = scannerFolder(root);
    presets::PresetFile presetFile;
    if (!presetFile.open(presets::presetFilePath(folder)) || !presetFile.isInFormat())
        return 1;
    const int presetCount = presetFile.presetCount();
    constexpr int chosen = 1;
    if (!presetFile.removePreset(chosen + 1))
        return 2;
    if (!presets::renumberAfterDelete(app::valueIniPath(folder), chosen, presetCount))
        return 3;
    return 0;
}

// The close: the scan count and the five slider positions.
int saveValuesAtClose(const QString& root)
{
    app::SavedValues values;
    values.scanTimes = 2;
    values.brightness = -35;
    values.contrast = 15;
    values.highlight = 200;
    values.shadow = 12;
    values.gamma = 14;
    return app::writeSavedValues(app::valueIniPath(scannerFolder(root)), values) ? 0 : 1;
}

// A click that clears the ApplyICC box.
int clearApplyIcc(const QString& root)
{
    return platform::writeProfileString(app::huesetIniPath(scannerFolder(root)), u"Custom", u"ApplyICC",
                                        QStringLiteral("0"))
               ? 0
               : 1;
}

// The sample flatbed as the sample installer lays it out, alone, with its lamp
// ready at once so that no run waits for it.
Files sampleFlatbed()
{
    const TemporaryFolder root;
    QString errorText;
    if (!sample::installSampleRoot(root.path(), binaryDir(), &errorText)) {
        ADD_FAILURE() << "cannot lay out the sample installation: " << errorText.toStdString();
        return {};
    }
    platform::writeProfileString(scannerFolder(root.path()) + "sample-driver.conf", u"Driver", u"LampStatus",
                                 QStringLiteral("1"));
    const QString colourFolder = QStringLiteral("system32/spool/drivers/color/");
    Files files;
    for (const auto& [path, contents] : readFiles(root.path()).asKeyValueRange()) {
        if (path.startsWith(scannerFolderName) || path == colourFolder + sample::flatbedScanner().profileName)
            files.insert(path, contents);
    }
    return files;
}

// A small page from the sample flatbed, written as PNM beside the scanner
// folder.
int scanAPage(const QString& root)
{
    return execProgram(binaryDir() + QStringLiteral("/tintovar-scan"),
                       {QStringLiteral("--root"), root, QStringLiteral("--scanner"), QStringLiteral("Tintovar Flatbed"),
                        QStringLiteral("--resolution"), QStringLiteral("75"), QStringLiteral("--area"),
                        QStringLiteral("20x20"), QStringLiteral("-q"), QStringLiteral("-o"), root + "page.pnm"});
}

struct WritePath {
    const char* name;
    Files before;
    QStringList changedFiles;  // relative to the root
    std::function<int(const QString& root)> write;
    // A write that replaces its process with a program (execProgram) only
    // ever runs in a child.
    bool runsAProgram = false;
};

void PrintTo(const WritePath& path, std::ostream* out)
{
    *out << path.name;
}

// Runs the write to its end: in this process when it is a function of the
// program's units, in a child, untraced, when it runs a program.
int runWhole(const WritePath& path, const QString& root)
{
    if (!path.runsAProgram)
        return path.write(root);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(path.write(root));
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QList<WritePath> writePaths()
{
    const QString presetFile = scannerFolderName + "hueset.qzc";
    const QString valuesFile = scannerFolderName + "TintovarValue.ini";
    const QString colourSettings = scannerFolderName + "hueset.ini";
    return {
        {"Add", installation(2, true, true), {presetFile, valuesFile}, addPreset},
        {"Add, first values section", installation(0, false, true), {presetFile, valuesFile}, addPreset},
        {"Delete", installation(4, true, true), {presetFile, valuesFile}, deleteSecondPreset},
        {"Close", installation(3, true, true), {valuesFile}, saveValuesAtClose},
        {"Close, first run", installation(0, false, true), {valuesFile}, saveValuesAtClose},
        {"ApplyICC", installation(1, true, true), {colourSettings}, clearApplyIcc},
        {"ApplyICC, no colour settings yet", installation(1, true, false), {colourSettings}, clearApplyIcc},
        {"tintovar-scan", sampleFlatbed(), {QStringLiteral("page.pnm")}, scanAPage, true},
    };
}

// What the kills of one write path left, for the summary line.
struct Tally {
    int kills = 0;
    int allOld = 0;
    int allNew = 0;
    int someOldSomeNew = 0;
    int withLeftover = 0;
    int filesChecked = 0;
};

class KillAnywhere : public testing::TestWithParam<WritePath> {
protected:
    void SetUp() override
    {
        // Anything the units set up lazily on first use happens here, in the
        // parent, so every child makes the same system calls.
        const TemporaryFolder warmUp;
        writeFiles(warmUp.path(), GetParam().before);
        ASSERT_EQ(runWhole(GetParam(), warmUp.path()), 0);
        ASSERT_TRUE(scanner::FindScanners(platform::Folders(warmUp.path()), m_scannersBefore));
    }

    // A fresh root holding the files as they are before the write.
    static void layOut(const TemporaryFolder& root) { writeFiles(root.path(), GetParam().before); }

    // Everything wrong with what a kill left in `root`.
    QStringList problemsAfterKill(const QString& root, const Files& after, Tally& tally) const;

    scanner::ScannerArrays m_scannersBefore;
};

QStringList KillAnywhere::problemsAfterKill(const QString& root, const Files& after, Tally& tally) const
{
    const Files& before = GetParam().before;
    const Files left = readFiles(root);
    QStringList problems;

    bool anyOld = false;
    bool anyNew = false;
    QStringList paths = before.keys() + after.keys() + left.keys();
    paths.removeDuplicates();
    for (const QString& path : paths) {
        if (isLeftover(path))
            continue;
        ++tally.filesChecked;
        const std::optional<QByteArray> now = left.contains(path) ? std::optional(left.value(path)) : std::nullopt;
        const std::optional<QByteArray> old = before.contains(path) ? std::optional(before.value(path)) : std::nullopt;
        const std::optional<QByteArray> whole = after.contains(path) ? std::optional(after.value(path)) : std::nullopt;
        if (now != old && now != whole) {
            problems << QStringLiteral("%1 is neither the old nor the new file (%2 bytes)")
                            .arg(path)
                            .arg(now ? now->size() : -1);
            continue;
        }
        if (old == whole)
            continue;
        anyOld = anyOld || now == old;
        anyNew = anyNew || now == whole;
    }
    const QStringList leftovers = leftoversIn(left);
    tally.allOld += anyOld && !anyNew;
    tally.allNew += anyNew && !anyOld;
    tally.someOldSomeNew += anyOld && anyNew;
    tally.withLeftover += !leftovers.isEmpty();
    for (const QString& leftover : leftovers) {
        const QString target = leftover.first(leftover.lastIndexOf(u".tintovar-"));
        if (!GetParam().changedFiles.contains(target))
            problems << QStringLiteral("%1 lies beside a file this write does not change").arg(leftover);
    }

    // The next start: the same scanners, no leftover taken for a file, the
    // preset file free to be held.
    scanner::ScannerArrays scanners;
    scanner::FindScanners(platform::Folders(root), scanners);
    if (scanners.m_arrIniFiles.size() != m_scannersBefore.m_arrIniFiles.size()
        || scanners.m_arrScannerNames != m_scannersBefore.m_arrScannerNames)
        problems << QStringLiteral("discovery found %1").arg(scanners.m_arrIniFiles.join(u", "));
    for (const QString& path : GetParam().changedFiles) {
        if (QFileInfo(platform::findExistingPath(root + path)).fileName() != QFileInfo(path).fileName())
            problems << QStringLiteral("%1 is found as %2").arg(path, platform::findExistingPath(root + path));
    }
    {
        presets::PresetFile presetFile;
        if (!presetFile.open(presets::presetFilePath(scannerFolder(root))))
            problems << QStringLiteral("the preset file cannot be held: ") + presetFile.errorMessage();
        else if (!presetFile.isInFormat())
            problems << QStringLiteral("the preset file is outside the format");
    }

    // The next write of the same kind: it succeeds, leaves no new file
    // behind, and from the old state gives exactly what a whole write gives.
    const bool startedFromOld = withoutLeftovers(left) == before;
    if (const int step = runWhole(GetParam(), root); step != 0) {
        problems << QStringLiteral("the next write failed at step %1").arg(step);
        return problems;
    }
    const Files afterNextWrite = readFiles(root);
    if (!leftoversIn(afterNextWrite).isEmpty())
        problems << QStringLiteral("the next write left %1").arg(leftoversIn(afterNextWrite).join(u", "));
    if (startedFromOld && afterNextWrite != after)
        problems << QStringLiteral("the next write, from the old files, gave other files than a whole write");
    return problems;
}

TEST_P(KillAnywhere, EveryFileIsOldOrNewAndTheNextStartWorks)
{
    const WritePath& path = GetParam();

    // A whole write, traced: the file calls to kill at and the files it gives.
    const TemporaryFolder wholeRoot;
    layOut(wholeRoot);
    const TracedRun whole = runTraced([&] { return path.write(wholeRoot.path()); }, std::nullopt);
    ASSERT_TRUE(whole.problem.isEmpty()) << whole.problem.toStdString();
    ASSERT_TRUE(whole.exited);
    ASSERT_EQ(whole.exitCode, 0) << "the whole write failed at that step";
    const Files after = readFiles(wholeRoot.path());
    ASSERT_TRUE(leftoversIn(after).isEmpty()) << leftoversIn(after).join(u", ").toStdString();
    QStringList changed;
    for (const QString& file : after.keys() + path.before.keys()) {
        if (after.value(file) != path.before.value(file) && !changed.contains(file))
            changed << file;
    }
    changed.sort();
    QStringList expectedChanged = path.changedFiles;
    expectedChanged.sort();
    ASSERT_EQ(changed, expectedChanged) << "a whole write changes exactly the files it should";

    const QList<KillPoint> killPoints = killPointsOf(whole.fileCalls);
    Tally tally;
    QStringList problems;
    for (const KillPoint& killPoint : killPoints) {
        const TemporaryFolder root;
        layOut(root);
        const TracedRun run = runTraced([&] { return path.write(root.path()); }, killPoint);
        const QString where = killPoint.describe(whole.fileCalls);
        if (!run.problem.isEmpty()) {
            problems << where + QStringLiteral(": ") + run.problem;
            continue;
        }
        if (!run.killed) {
            problems << where + QStringLiteral(": the write ended before it (%1 file calls instead of %2)")
                                    .arg(run.fileCalls.size())
                                    .arg(whole.fileCalls.size());
            continue;
        }
        if (killPoint.fileCall >= 0 && run.fileCalls.at(killPoint.fileCall).number != whole.fileCalls.at(killPoint.fileCall).number) {
            problems << where + QStringLiteral(": this run made %1 there instead")
                                    .arg(systemCallName(run.fileCalls.at(killPoint.fileCall).number));
            continue;
        }
        ++tally.kills;
        for (const QString& problem : problemsAfterKill(root.path(), after, tally))
            problems << where + QStringLiteral(": ") + problem;
    }

    std::cout << "[ KILLS    ] " << path.name << ": " << whole.fileCalls.size() << " file calls, "
              << tally.kills << " kills, " << tally.filesChecked << " files checked; left all old "
              << tally.allOld << ", all new " << tally.allNew << ", old and new files side by side "
              << tally.someOldSomeNew << ", a new file beside its target " << tally.withLeftover << "\n";
    EXPECT_EQ(tally.kills, static_cast<int>(killPoints.size()));
    EXPECT_GT(tally.allOld, 0);
    EXPECT_GT(tally.allNew, 0);
    EXPECT_GT(tally.withLeftover, 0) << "no kill left a new file beside its target for the next write to sweep";
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems, the first ones:\n"
                                    << problems.mid(0, 15).join(u"\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(WritePaths, KillAnywhere, testing::ValuesIn(writePaths()),
                         [](const testing::TestParamInfo<WritePath>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
                             return name.toStdString();
                         });

// The harness itself: a file rewritten in place, truncated and then written
// in two parts, is caught half written.
TEST(KillAnywhereHarness, CatchesAFileRewrittenInPlace)
{
    const TemporaryFolder root;
    const QString path = root.filePath(QStringLiteral("TintovarValue.ini"));
    const QByteArray before = "[SaveCustom]\nScanTimes=1\n";
    const QByteArray whole = "[SaveCustom]\nScanTimes=2\nBrightness=5\n";
    const auto rewriteInPlace = [&] {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
        const qsizetype half = whole.size() / 2;
        const bool written = descriptor >= 0 && ::write(descriptor, whole.constData(), half) == half
                             && ::write(descriptor, whole.constData() + half, whole.size() - half) == whole.size() - half;
        return written ? 0 : 1;
    };

    writeFile(path, before);
    const TracedRun run = runTraced(rewriteInPlace, std::nullopt);
    ASSERT_TRUE(run.problem.isEmpty()) << run.problem.toStdString();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(readFile(path), whole);

    QStringList halfWritten;
    for (const KillPoint& killPoint : killPointsOf(run.fileCalls)) {
        writeFile(path, before);
        const TracedRun killed = runTraced(rewriteInPlace, killPoint);
        ASSERT_TRUE(killed.problem.isEmpty()) << killed.problem.toStdString();
        ASSERT_TRUE(killed.killed);
        const QByteArray left = readFile(path);
        if (left != before && left != whole)
            halfWritten << killPoint.describe(run.fileCalls);
    }
    // Truncated by the open, then the first half, then (cut short) parts of each write.
    EXPECT_GE(halfWritten.size(), 4) << halfWritten.join(u"; ").toStdString();
    EXPECT_TRUE(halfWritten.contains(QStringLiteral("at the exit from openat (file call 0)")))
        << halfWritten.join(u"; ").toStdString();
}

// A child that stops making progress is reported, not waited for.
TEST(KillAnywhereHarness, ReportsAChildThatHangs)
{
    const TracedRun run = runTraced([] {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return 1;
        char byte = 0;
        // Nobody ever writes to the pipe.
        return ::read(pipeEnds[0], &byte, 1) == 1 ? 0 : 1;
    }, std::nullopt, 1);
    EXPECT_FALSE(run.exited);
    EXPECT_TRUE(run.problem.contains(QStringLiteral("hung"))) << run.problem.toStdString();
}

} // namespace
} // namespace tintovar::test
