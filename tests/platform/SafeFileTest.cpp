/*
 * Tests the writing layer that puts new contents in a temporary sibling file and only then moves
 * it over the target. The sibling is named after the target, plus a marker and six letters or
 * digits, and isReplacementFileName decides which leftovers belong to which target. The later
 * tests show what happens around a write. A write removes that target's leftovers when no one
 * holds them, and spares a temporary file still held by a live ReplacementFile. An uncommitted
 * ReplacementFile removes its file when destroyed. A write through a symbolic link keeps the link,
 * and a folder standing where the file should be is refused. TemporaryFolder, writeFile, readFile
 * and filesIn give each test its own folder.
 */
#include "platform/SafeFile.h"

#include "platform/ProfileFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tintovar::platform {
namespace {

using test::filesIn;
using test::readFile;
using test::TemporaryFolder;
using test::writeFile;

// In the two-argument form, the name must be the target's exact spelling, letter case included,
// then the marker, then exactly six ASCII letters or digits and nothing after them. A fifth or
// seventh character, an underscore or a trailing extension each make it fail.
TEST(ReplacementFileName, IsTheTargetsNameWithTheMarkerAndSixLettersOrDigits)
{
    struct Case {
        const char* name;
        const char* target;
        bool isReplacement;
    };
    const Case cases[] = {
        {"hueset.ini.tintovar-Ab12Cd", "hueset.ini", true},
        {"hueset.qzc.tintovar-000000", "hueset.qzc", true},
        {"hueset.ini.tintovar-Ab12C", "hueset.ini", false},     // five characters
        {"hueset.ini.tintovar-Ab12Cde", "hueset.ini", false},   // seven
        {"hueset.ini.tintovar-Ab1_Cd", "hueset.ini", false},    // not a letter or digit
        {"hueset.ini.tintovar-Ab12Cd.ini", "hueset.ini", false},
        {"hueset.ini.backup", "hueset.ini", false},
        {"hueset.ini.Ab12Cd", "hueset.ini", false},             // another program's temporary name
        {"HUESET.INI.tintovar-Ab12Cd", "hueset.ini", false},    // only the target's own spelling
        {"TintovarValue.ini.tintovar-Ab12Cd", "hueset.ini", false},
    };
    // SCOPED_TRACE puts the name being checked into any failure message, so one failing case among
    // the ten can be told apart.
    for (const Case& name : cases) {
        SCOPED_TRACE(name.name);
        EXPECT_EQ(isReplacementFileName(QString::fromLatin1(name.name), QString::fromLatin1(name.target)),
                  name.isReplacement);
    }
    // The one-argument form accepts any target name before the marker but needs one to be there.
    // The bare marker with an empty name fails, and so does a plain name without the marker.
    EXPECT_TRUE(isReplacementFileName(u"TintovarValue.ini.tintovar-Zz99yy"));
    EXPECT_FALSE(isReplacementFileName(u".tintovar-Zz99yy"));
    EXPECT_FALSE(isReplacementFileName(u"Flatbed.ini"));
}

// Two leftovers match this target's marker, one cut off mid-line and one empty, and four files
// only look alike. A single writeProfileString must remove the first two and keep all four others.
TEST(ReplacementFile, TheNextWriteRemovesWhatAKilledWriteOfTheSameFileLeft)
{
    const TemporaryFolder folder;
    const QString target = folder.filePath("hueset.ini");
    writeFile(target, "[Custom]\nApplyICC=1\n");
    // Left by killed writes: nobody holds them.
    writeFile(folder.filePath("hueset.ini.tintovar-Ab12Cd"), "[Custom]\nApp");
    writeFile(folder.filePath("hueset.ini.tintovar-000000"), "");
    // Not this target's, or not such files at all.
    const QStringList others = {"TintovarValue.ini.tintovar-Zz99yy", "hueset.ini.backup",
                                "hueset.ini.tintovar-Ab12C", "hueset.ini.tintovar-Ab12Cd.bak"};
    for (const QString& other : others)
        writeFile(folder.filePath(other), "kept");

    ASSERT_TRUE(writeProfileString(target, u"Custom", u"ApplyICC", QStringLiteral("0")));

    EXPECT_EQ(readFile(target), "[Custom]\nApplyICC=0\n");
    // filesIn's list is compared with a sorted expectation, so the expected names are sorted
    // before the comparison.
    QStringList expected = others + QStringList{"hueset.ini"};
    expected.sort();
    EXPECT_EQ(filesIn(folder.path()), expected);
}

TEST(ReplacementFile, AWriteStillAtWorkKeepsItsFileAndFinishes)
{
    const TemporaryFolder folder;
    const QString target = folder.filePath("TintovarValue.ini");
    writeFile(target, "old");

    // Opened and written but not committed, so its temporary file is held while the faster write
    // runs and sweeps the folder.
    ReplacementFile slower(target);
    ASSERT_TRUE(slower.open()) << slower.errorReason().toStdString();
    ASSERT_TRUE(slower.write("from the slower write"));

    QString errorText;
    ASSERT_TRUE(writeFileSafely(target, "from the faster write", &errorText)) << errorText.toStdString();
    // A temporary file that its writer still holds is left in place by the sweep.
    EXPECT_TRUE(QFileInfo::exists(slower.temporaryPath())) << "a file whose writer holds it is not swept";
    EXPECT_EQ(readFile(target), "from the faster write");

    // Committing afterwards still replaces the target, so the last commit wins. Afterwards no
    // temporary file from either write is left beside the target.
    ASSERT_TRUE(slower.commit()) << slower.errorReason().toStdString();
    EXPECT_EQ(readFile(target), "from the slower write");
    EXPECT_EQ(filesIn(folder.path()), QStringList{"TintovarValue.ini"});
}

TEST(ReplacementFile, ANewFileThatIsNeverCommittedLeavesNothing)
{
    const TemporaryFolder folder;
    const QString target = folder.filePath("hueset.qzc");
    writeFile(target, "old");
    {
        ReplacementFile replacement(target);
        ASSERT_TRUE(replacement.open());
        ASSERT_TRUE(replacement.write("new"));
        // While the replacement lives, its temporary file sits beside the target, making two
        // files. Leaving the scope destroys it without a commit, which must remove that file and
        // leave the old contents untouched.
        EXPECT_EQ(filesIn(folder.path()).size(), 2);
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(filesIn(folder.path()), QStringList{"hueset.qzc"});
}

TEST(ReplacementFile, WritesThroughASymbolicLinkAndKeepsIt)
{
    const TemporaryFolder folder;
    const QString target = folder.filePath("shared/hueset.ini");
    writeFile(target, "[Custom]\nApplyICC=1\n");
    const QString link = folder.filePath("hueset.ini");
    ASSERT_TRUE(QFile::link(target, link));

    // The write is made through the link's path rather than the real file's path.
    ASSERT_TRUE(writeProfileString(link, u"Custom", u"ApplyICC", QStringLiteral("0")));

    // The link stays a link, the file it points to gets the new contents, and no temporary file
    // remains in the folder that holds the real file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), "[Custom]\nApplyICC=0\n");
    EXPECT_EQ(QDir(folder.filePath("shared")).entryList(QDir::Files), QStringList{"hueset.ini"});
}

TEST(ReplacementFile, AFolderInPlaceOfTheFileIsRefusedAndKept)
{
    const TemporaryFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("hueset.ini"));

    QString errorText;
    // A folder where the file should be makes writeFileSafely fail, with the path in its error
    // text. The folder is left as it was and no file is created beside it.
    EXPECT_FALSE(writeFileSafely(folder.filePath("hueset.ini"), "[Custom]\n", &errorText));
    EXPECT_TRUE(errorText.contains(folder.filePath("hueset.ini"))) << errorText.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath("hueset.ini")).isDir());
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
}

} // namespace
} // namespace tintovar::platform
