/*
 * Checks that writeProfileStrings, given a list of entries for one file, ends with the same bytes
 * as calling writeProfileString once per entry in list order. It also checks that a list holding
 * any refused entry leaves the file, and the folder around it, exactly as they were. valuesFile
 * uses CR LF and holds a comment, blank lines, spaces around an equals sign and section names that
 * differ in case, so both ways of writing must keep the file's layout.
 */
#include "platform/ProfileFile.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tintovar::platform {
namespace {

using test::readFile;
using test::TemporaryFolder;
using test::writeFile;
using namespace Qt::StringLiterals;

const QByteArray valuesFile = "; kept by the scanner's tools\r\n"
                              "[SaveCustom]\r\n"
                              "ScanTimes = 3\r\n"
                              "Brightness=-20\r\n"
                              "\r\n"
                              "[custom 1]\r\n"
                              "Brightness=10\r\n"
                              "; a comment inside\r\n"
                              "\r\n"
                              "[Custom 2]\r\n"
                              "Brightness=20\r\n";

TEST(ProfileEntries, GiveWhatOneWriteAfterAnotherGives)
{
    // The entries apply in order: the second ScanTimes overwrites the first, and the empty
    // Contrast lands in the section the entry before it created.
    const QList<ProfileEntry> entries = {
        {"SaveCustom", "ScanTimes", "4"},       // replaced in place, spaces kept
        {"SaveCustom", "Gamma", "12"},          // new key after the section's last entry
        {"Custom 1", "Contrast", "-5"},         // section found whatever its case
        {"Custom 3", "Brightness", "30"},       // new section at the end
        {"Custom 3", "Contrast", ""},           // into the section just added
        {"SaveCustom", "ScanTimes", "5"},       // the later entry for a key wins
    };
    const TemporaryFolder folder;
    const QString oneByOne = folder.filePath("one by one.ini");
    const QString together = folder.filePath("together.ini");
    // Two copies of the same starting bytes, one for each way of writing.
    writeFile(oneByOne, valuesFile);
    writeFile(together, valuesFile);
    for (const ProfileEntry& entry : entries)
        ASSERT_TRUE(writeProfileString(oneByOne, entry.section, entry.key, entry.value));

    QString errorText;
    // errorText is streamed only when the call fails, to show why.
    ASSERT_TRUE(writeProfileStrings(together, entries, &errorText)) << errorText.toStdString();

    EXPECT_EQ(readFile(together), readFile(oneByOne));
    // New keys go after the last key line of their section and before any comment or blank line
    // there. The new section goes at the end after one blank line, and every added line ends in CR
    // LF as the file does.
    EXPECT_EQ(readFile(together), "; kept by the scanner's tools\r\n"
                                  "[SaveCustom]\r\n"
                                  "ScanTimes = 5\r\n"
                                  "Brightness=-20\r\n"
                                  "Gamma=12\r\n"
                                  "\r\n"
                                  "[custom 1]\r\n"
                                  "Brightness=10\r\n"
                                  "Contrast=-5\r\n"
                                  "; a comment inside\r\n"
                                  "\r\n"
                                  "[Custom 2]\r\n"
                                  "Brightness=20\r\n"
                                  "\r\n"
                                  "[Custom 3]\r\n"
                                  "Brightness=30\r\n"
                                  "Contrast=\r\n");
}

TEST(ProfileEntries, OneRefusedEntryWritesNoneOfThem)
{
    struct Case {
        const char* description;
        QByteArray contents;
        ProfileEntry refused;
    };
    // Each refused entry comes after two entries that would be accepted on their own, so an
    // unchanged file shows that the list is checked as a whole before anything is written.
    const Case cases[] = {
        {"a line break in a value", valuesFile, {"Custom 2", "Contrast", "1\r\n[Injected]"}},
        {"a line break in a section", valuesFile, {"Custom\n2", "Contrast", "1"}},
        {"an empty key", valuesFile, {"Custom 2", "  ", "1"}},
        {"a value Windows-1252 cannot hold", "[Custom 2]\r\nName=Caf\xe9\r\n", {"Custom 2", "Name", u"Café ☕"_s}},
    };
    for (const Case& refusal : cases) {
        SCOPED_TRACE(refusal.description);
        const TemporaryFolder folder;
        const QString path = folder.filePath("TintovarValue.ini");
        writeFile(path, refusal.contents);

        QString errorText;
        EXPECT_FALSE(writeProfileStrings(path,
                                         {{"SaveCustom", "ScanTimes", "9"},
                                          {"Custom 9", "Brightness", "90"},
                                          refusal.refused},
                                         &errorText));
        // The error text has to name the file's path.
        EXPECT_TRUE(errorText.contains(path)) << errorText.toStdString();
        EXPECT_EQ(readFile(path), refusal.contents);
        // Only the original file remains, so a refusal leaves no temporary file beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"TintovarValue.ini"});
    }
}

} // namespace
} // namespace tintovar::platform
