/*
 * Tests the preset file, a 768-byte header followed by 256-byte tone-table records; appendTable
 * refuses a file that already holds ten. PresetFile::open holds the file against other copies of
 * the program, and readTable, appendTable and removePreset then work on it. A change replaces the
 * file on disk, so the tests check that the hold moves to the new file, that permissions survive
 * and that no temporary file is left. Failures are forced with a file size limit and must leave
 * the old bytes whole. Distinct header and record bytes make any shift, wrong removal or partial
 * record show in a byte comparison.
 */
#include "presets/PresetFile.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <vector>

namespace tintovar::presets {
namespace {

using test::FileSizeLimit;

using imaging::ToneTable;
using test::readFile;
using test::TemporaryFolder;
using test::writeFile;

// A header no record resembles, so a shifted or rewritten header shows.
QByteArray distinctHeader()
{
    QByteArray header(headerSize, '\0');
    for (qsizetype index = 0; index < header.size(); ++index)
        header[index] = static_cast<char>((index * 7 + 3) % 251);
    return header;
}

// Every record differs from every other at every byte, so removing the wrong
// one, or half of one, shows.
QByteArray distinctRecord(int seed)
{
    QByteArray record(recordSize, '\0');
    for (qsizetype index = 0; index < record.size(); ++index)
        record[index] = static_cast<char>((index + seed * 37) % 256);
    return record;
}

ToneTable tableFrom(const QByteArray& record)
{
    ToneTable table{};
    // Copies the record's bytes into the start of a zero-initialised table.
    std::copy(record.cbegin(), record.cend(), table.begin());
    return table;
}

QByteArray bytesOf(const ToneTable& table)
{
    return QByteArray(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()));
}

QByteArray presetFileBytes(const std::vector<int>& recordSeeds)
{
    QByteArray contents = distinctHeader();
    for (const int seed : recordSeeds)
        contents += distinctRecord(seed);
    return contents;
}

std::vector<int> seedsUpTo(int presetCount)
{
    std::vector<int> seeds;
    for (int seed = 1; seed <= presetCount; ++seed)
        seeds.push_back(seed);
    return seeds;
}

class PresetFileOnDisk : public testing::Test {
protected:
    QString writePresets(int presetCount)
    {
        writeFile(m_path, presetFileBytes(seedsUpTo(presetCount)));
        return m_path;
    }

    TemporaryFolder m_folder;
    // Declared after m_folder, so the folder exists when the path is built from it.
    const QString m_path = m_folder.filePath(QStringLiteral("hueset.qzc"));
};

TEST(PresetFileFormat, CountsWholePresetsAfterTheHeaderAndNothingForADamagedFile)
{
    struct Case {
        qint64 length;
        bool inFormat;
        int presets;
    };
    // 767 is one short of the header, and 1024 = 768 + 256 holds one preset. 3327 is one byte
    // short of ten records. 3584 holds eleven, still in format even though appendTable refuses a
    // file of ten.
    const Case cases[] = {
        {0, false, 0},     {700, false, 0},  {767, false, 0},  {768, true, 0},    {1000, false, 0},
        {1024, true, 1},   {3327, false, 0}, {3328, true, 10}, {3584, true, 11},
    };
    for (const Case& lengthCase : cases) {
        SCOPED_TRACE(lengthCase.length);
        EXPECT_EQ(isLengthInFormat(lengthCase.length), lengthCase.inFormat);
        EXPECT_EQ(presetCountForFile(lengthCase.length), lengthCase.presets);

        TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("hueset.qzc"));
        writeFile(path, QByteArray(lengthCase.length, '\x5a'));
        PresetFile file;
        // Opening succeeds even for a damaged length; only isInFormat and presetCount reflect the
        // damage.
        ASSERT_TRUE(file.open(path)) << file.errorMessage().toStdString();
        EXPECT_EQ(file.isInFormat(), lengthCase.inFormat);
        EXPECT_EQ(file.presetCount(), lengthCase.presets);
    }
}

TEST(PresetFileFormat, RawCountFollowsTheLengthRuleEvenOutsideTheFormat)
{
    EXPECT_EQ(presetCountForLength(768), 0);
    // The raw count skips the whole-record check: (3327 − 768) / 256 gives 9, and 700, short of
    // the header, gives −1. In the last case only the low 32 bits count: 0x400 = 1024, one preset.
    EXPECT_EQ(presetCountForLength(3327), 9);
    EXPECT_EQ(presetCountForLength(700), -1);
    // The length is taken as a 32-bit signed number.
    EXPECT_EQ(presetCountForLength(0x1'0000'0400), 1);
}

TEST(PresetFileFormat, DamagedFileTextNamesTheFileAndItsLength)
{
    const QString text = damagedFileText(QStringLiteral("/scanners/A/hueset.qzc"), 700);
    EXPECT_TRUE(text.contains(QStringLiteral("“/scanners/A/hueset.qzc”"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("700 bytes"))) << text.toStdString();
}

TEST_F(PresetFileOnDisk, OpenFailsWithTheFileErrorWhenTheFileCannotBeHeld)
{
    struct Case {
        const char* description;
        std::function<QString(TemporaryFolder&)> prepare;  // returns the path to open
    };
    const Case cases[] = {
        {"missing file", [](TemporaryFolder& folder) { return folder.filePath(QStringLiteral("hueset.qzc")); }},
        {"a folder in its place",
         [](TemporaryFolder& folder) {
             QDir(folder.path()).mkdir(QStringLiteral("hueset.qzc"));
             return folder.filePath(QStringLiteral("hueset.qzc"));
         }},
    };
    for (const Case& openCase : cases) {
        SCOPED_TRACE(openCase.description);
        TemporaryFolder folder;
        const QString path = openCase.prepare(folder);

        PresetFile file;
        EXPECT_FALSE(file.open(path));
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(file.errorText().isEmpty());
        // The message is fileErrorText built from the path and the same reason errorText returns.
        EXPECT_EQ(file.errorMessage(), platform::fileErrorText(path, file.errorText()));
    }
    EXPECT_FALSE(QFile::exists(m_path)) << "opening must never create the file";
}

TEST_F(PresetFileOnDisk, ASecondCopyCannotOpenTheFileWhileTheFirstHoldsIt)
{
    writePresets(2);
    PresetFile first;
    ASSERT_TRUE(first.open(m_path));

    PresetFile second;
    EXPECT_FALSE(second.open(m_path));
    // A held file fails with this fixed reason, and the message adds the path.
    EXPECT_EQ(second.errorText(), QStringLiteral("another copy of the program is using it"));
    EXPECT_TRUE(second.errorMessage().contains(m_path)) << second.errorMessage().toStdString();
    EXPECT_FALSE(second.isOpen());
}

TEST_F(PresetFileOnDisk, TheLockGoesWithTheObject)
{
    writePresets(2);
    {
        PresetFile first;
        ASSERT_TRUE(first.open(m_path));
    }
    PresetFile second;
    EXPECT_TRUE(second.open(m_path)) << second.errorMessage().toStdString();
}

TEST_F(PresetFileOnDisk, AppendWritesExactlyOneRecordAtTheEnd)
{
    for (const int presetsBefore : {0, 1, 9}) {
        SCOPED_TRACE(presetsBefore);
        // writePresets returns m_path; each pass rewrites the file with presetsBefore records.
        const QByteArray before = readFile(writePresets(presetsBefore));
        const QByteArray record = distinctRecord(100);

        PresetFile file;
        ASSERT_TRUE(file.open(m_path));
        ASSERT_TRUE(file.appendTable(tableFrom(record))) << file.errorMessage().toStdString();
        EXPECT_EQ(file.presetCount(), presetsBefore + 1);

        // The old bytes stay unchanged and exactly one 256-byte record follows them.
        EXPECT_EQ(readFile(m_path), before + record);
    }
}

TEST_F(PresetFileOnDisk, AppendRefusesAFullOrDamagedFileAndLeavesItAlone)
{
    struct Case {
        const char* description;
        QByteArray contents;
        QString messagePart;
    };
    // Ten presets is the most appendTable accepts. The damaged cases name the file's length in the
    // message.
    const Case cases[] = {
        {"ten presets", presetFileBytes(seedsUpTo(10)), QStringLiteral("already holds 10 presets")},
        {"shorter than the header", QByteArray(700, '\x11'), QStringLiteral("700 bytes")},
        {"not whole records", QByteArray(1000, '\x11'), QStringLiteral("1000 bytes")},
    };
    for (const Case& refusal : cases) {
        SCOPED_TRACE(refusal.description);
        writeFile(m_path, refusal.contents);

        PresetFile file;
        ASSERT_TRUE(file.open(m_path));
        EXPECT_FALSE(file.appendTable(tableFrom(distinctRecord(5))));
        EXPECT_TRUE(file.errorMessage().contains(m_path)) << file.errorMessage().toStdString();
        EXPECT_TRUE(file.errorMessage().contains(refusal.messagePart)) << file.errorMessage().toStdString();
        EXPECT_EQ(readFile(m_path), refusal.contents);
    }
}

TEST_F(PresetFileOnDisk, ReadsTheTableOfEachPresetAndNothingElse)
{
    writePresets(3);
    PresetFile file;
    ASSERT_TRUE(file.open(m_path));

    for (const int presetNumber : {1, 2, 3}) {
        SCOPED_TRACE(presetNumber);
        const std::optional<ToneTable> table = file.readTable(presetNumber);
        ASSERT_TRUE(table.has_value()) << file.errorMessage().toStdString();
        EXPECT_EQ(bytesOf(*table), distinctRecord(presetNumber));
    }
    // Preset numbers run from 1 to presetCount. -1, 0 and one past the last all fail with a
    // message naming the file.
    for (const int missing : {-1, 0, 4}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(file.readTable(missing).has_value());
        EXPECT_TRUE(file.errorMessage().contains(m_path));
    }
}

TEST_F(PresetFileOnDisk, ReadsNoTableFromADamagedFile)
{
    // Four extra bytes leave the length short of whole records.
    writeFile(m_path, presetFileBytes(seedsUpTo(2)) + "tail");
    PresetFile file;
    ASSERT_TRUE(file.open(m_path));
    EXPECT_FALSE(file.readTable(1).has_value());
    EXPECT_EQ(file.errorMessage(), damagedFileText(m_path, file.length()));
}

TEST_F(PresetFileOnDisk, RemoveTakesOutExactlyThatPresetsRecord)
{
    struct Case {
        int presets;
        int removed;
    };
    const Case cases[] = {{4, 2}, {1, 1}, {3, 1}, {3, 3}, {10, 10}, {10, 1}};
    for (const Case& removal : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << removal.removed << " of " << removal.presets);
        const QByteArray before = readFile(writePresets(removal.presets));
        // Preset n starts after the 768-byte header plus (n − 1) × 256 bytes, which is (n + 2) ×
        // 256 since 768 = 3 × 256. Preset 2 therefore starts at 1024.
        const qint64 recordStart = (removal.removed + 2) * recordSize;

        PresetFile file;
        ASSERT_TRUE(file.open(m_path));
        ASSERT_TRUE(file.removePreset(removal.removed)) << file.errorMessage().toStdString();
        EXPECT_EQ(file.length(), before.size() - recordSize);
        EXPECT_EQ(file.presetCount(), removal.presets - 1);

        const QByteArray after = readFile(m_path);
        EXPECT_EQ(after, before.first(recordStart) + before.sliced(recordStart + recordSize));
        // The header must come through unchanged whatever was removed.
        EXPECT_EQ(after.first(headerSize), distinctHeader());
    }
}

TEST_F(PresetFileOnDisk, RemovingPresetTwoOfFourRemovesBytes1024To1279)
{
    const QByteArray before = readFile(writePresets(4));
    PresetFile file;
    ASSERT_TRUE(file.open(m_path));
    ASSERT_TRUE(file.removePreset(2));

    QByteArray expected = before;
    // Preset 2 of 4 spans bytes 1024 to 1279, one record of 256.
    expected.remove(1024, 1280 - 1024);
    EXPECT_EQ(readFile(m_path), expected);
}

TEST_F(PresetFileOnDisk, RemovingTheOnlyPresetLeavesTheHeader)
{
    writePresets(1);
    PresetFile file;
    ASSERT_TRUE(file.open(m_path));
    ASSERT_TRUE(file.removePreset(1));
    EXPECT_EQ(readFile(m_path), distinctHeader());
    EXPECT_EQ(file.presetCount(), 0);
}

TEST_F(PresetFileOnDisk, RemoveRefusesAMissingPresetOrADamagedFile)
{
    struct Case {
        const char* description;
        QByteArray contents;
        int removed;
    };
    const Case cases[] = {
        {"preset 0", presetFileBytes(seedsUpTo(3)), 0},
        {"past the last preset", presetFileBytes(seedsUpTo(3)), 4},
        {"no presets", presetFileBytes({}), 1},
        {"damaged", presetFileBytes(seedsUpTo(3)).chopped(10), 1},
    };
    for (const Case& refusal : cases) {
        SCOPED_TRACE(refusal.description);
        writeFile(m_path, refusal.contents);

        PresetFile file;
        ASSERT_TRUE(file.open(m_path));
        EXPECT_FALSE(file.removePreset(refusal.removed));
        EXPECT_TRUE(file.errorMessage().contains(m_path)) << file.errorMessage().toStdString();
        EXPECT_EQ(readFile(m_path), refusal.contents);
    }
}

TEST_F(PresetFileOnDisk, AfterARemoveTheLockIsOnTheNewFile)
{
    writePresets(4);
    PresetFile first;
    ASSERT_TRUE(first.open(m_path));
    ASSERT_TRUE(first.removePreset(2));

    PresetFile second;
    EXPECT_FALSE(second.open(m_path));
    EXPECT_EQ(second.errorText(), QStringLiteral("another copy of the program is using it"));

    // The object works on the file the path now names, not on the old one.
    const QByteArray record = distinctRecord(50);
    ASSERT_TRUE(first.appendTable(tableFrom(record))) << first.errorMessage().toStdString();
    // After preset 2 is removed, seeds 1, 3 and 4 remain and 50 is appended. Preset 2 now reads
    // seed 3's record.
    EXPECT_EQ(readFile(m_path), presetFileBytes({1, 3, 4, 50}));
    const std::optional<ToneTable> table = first.readTable(2);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(bytesOf(*table), distinctRecord(3));
}

TEST_F(PresetFileOnDisk, RemoveKeepsThePermissionsAndLeavesNoOtherFile)
{
    writePresets(3);
    ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup));
    PresetFile file;
    ASSERT_TRUE(file.open(m_path));
    ASSERT_TRUE(file.removePreset(1));

    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &status), 0);
    // 0640 is owner read-write plus group read as set above; the file written in place of the old
    // one must carry it over.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // Hidden files are listed too, so a leftover temporary file of either kind would show.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("hueset.qzc")});
}

TEST_F(PresetFileOnDisk, HeaderAndOtherPresetsSurviveAnySequenceOfAddsAndRemoves)
{
    std::vector<int> seeds = {1, 2};
    writeFile(m_path, presetFileBytes(seeds));

    struct Step {
        bool add;
        int value;  // the seed to add, or the preset number to remove
    };
    // From seeds {1, 2}: add 20 gives {1,2,20}; remove 1 gives {2,20}; add 21 gives {2,20,21};
    // remove 3 gives {2,20}. Removing 1 twice gives {}, and adding 22 and 23 gives {22,23}. Remove
    // 2 leaves {22}, and remove 1 leaves the header alone.
    const Step steps[] = {{true, 20}, {false, 1}, {true, 21}, {false, 3}, {false, 1},
                          {false, 1}, {true, 22}, {true, 23}, {false, 2}, {false, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.add ? "add " : "remove ") << step.value);
        // Each step is an operation of its own, opening and releasing the file.
        PresetFile file;
        ASSERT_TRUE(file.open(m_path));
        if (step.add) {
            ASSERT_TRUE(file.appendTable(tableFrom(distinctRecord(step.value))));
            seeds.push_back(step.value);
        } else {
            ASSERT_TRUE(file.removePreset(step.value));
            // Preset numbers start at 1, so preset n is seeds[n − 1].
            seeds.erase(seeds.begin() + (step.value - 1));
        }
        EXPECT_EQ(readFile(m_path), presetFileBytes(seeds));
    }
    EXPECT_EQ(readFile(m_path), distinctHeader());
}

TEST_F(PresetFileOnDisk, AFailedRemoveLeavesTheOldFileWholeAndHeld)
{
    const QByteArray before = readFile(writePresets(4));
    PresetFile file;
    ASSERT_TRUE(file.open(m_path));
    {
        // Removing one of four presets writes 768 + 3 × 256 = 1536 bytes. That is past the
        // 1000-byte limit, so the remove fails part-way.
        const FileSizeLimit fullDisk(1000);
        ASSERT_TRUE(fullDisk.isActive());
        EXPECT_FALSE(file.removePreset(2));
    }
    EXPECT_TRUE(file.errorMessage().contains(m_path)) << file.errorMessage().toStdString();
    EXPECT_FALSE(file.errorText().isEmpty());

    EXPECT_EQ(readFile(m_path), before);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("hueset.qzc")});
    PresetFile second;
    // The object keeps its hold on the original file after the failure.
    EXPECT_FALSE(second.open(m_path)) << "the lock must stay on the old file";

    // Once the disk has room the same object can finish the job.
    ASSERT_TRUE(file.removePreset(2)) << file.errorMessage().toStdString();
    EXPECT_EQ(readFile(m_path), presetFileBytes({1, 3, 4}));
}

TEST_F(PresetFileOnDisk, AFailedAppendLeavesNoPartOfARecord)
{
    const QByteArray before = readFile(writePresets(1));
    PresetFile file;
    ASSERT_TRUE(file.open(m_path));
    {
        // Room for half a record only.
        const FileSizeLimit fullDisk(static_cast<rlim_t>(before.size() + recordSize / 2));
        ASSERT_TRUE(fullDisk.isActive());
        EXPECT_FALSE(file.appendTable(tableFrom(distinctRecord(9))));
    }
    EXPECT_TRUE(file.errorMessage().contains(m_path)) << file.errorMessage().toStdString();
    EXPECT_EQ(readFile(m_path), before);
    EXPECT_TRUE(file.isInFormat());
}

TEST_F(PresetFileOnDisk, AfterAnAppendTheLockIsOnTheNewFileAndNoOtherFileIsLeft)
{
    writePresets(2);
    PresetFile first;
    ASSERT_TRUE(first.open(m_path));
    ASSERT_TRUE(first.appendTable(tableFrom(distinctRecord(30)))) << first.errorMessage().toStdString();

    PresetFile second;
    // After the append the path names a new file, and the first object holds that one.
    EXPECT_FALSE(second.open(m_path));
    EXPECT_EQ(second.errorText(), QStringLiteral("another copy of the program is using it"));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("hueset.qzc")});

    // A second append in the same operation works on the file the path names.
    ASSERT_TRUE(first.appendTable(tableFrom(distinctRecord(31)))) << first.errorMessage().toStdString();
    EXPECT_EQ(readFile(m_path), presetFileBytes({1, 2, 30, 31}));
}

} // namespace
} // namespace tintovar::presets
