/*
 * Checks the preset value store against real files in a temporary folder: writePresetValues adds
 * or fills one preset's section with five edit texts, readPresetValues turns a section back into
 * five integers, and renumberAfterDelete moves later presets down one section after a delete. Each
 * test writes a starting file, calls one function and compares the whole file byte for byte, so
 * line ends, key order, blank lines, comments and spacing are pinned down, not just values. The
 * SaveCustom section is mixed into most starting files to show that these calls leave it as it
 * was.
 */
#include "presets/PresetValues.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace tintovar::presets {
namespace {

using test::readFile;
using test::TemporaryFolder;
using test::writeFile;

// The section the program writes at close; preset writes must leave it alone.
const QByteArray saveCustomSection =
    "[SaveCustom]\n"
    "ScanTimes=3\n"
    "Brightness=5\n"
    "Contrast=0\n"
    "Highlight=255\n"
    "Shadow=0\n"
    "Gamma=10\n";

// Each case starts from a given file or none, writes one preset and expects the exact file
// afterwards: a missing file is created, a new section goes at the end after one blank line, an
// existing emptied section is reused in place, and the texts are written without being parsed.
TEST(PresetValuesWrite, WritesTheFiveKeysInOrderAndNothingElse)
{
    struct Case {
        const char* description;
        // When set, these bytes are written as the file before the call; the expected result is
        // compared with the whole file.
        std::optional<QByteArray> before;  // nothing: no file yet
        int presetNumber;
        // Four texts and a final int, in the order Brightness, Contrast, Highlight, Shadow, Gamma
        // that the expected files show.
        PresetValueTexts texts;
        QByteArray after;
    };
    // In the second case the file ends in "\r\n", so the blank separator line and every new line
    // also end in "\r\n". In the third case the empty [Custom 2] comes before SaveCustom and is
    // filled where it stands, with nothing appended. In the fourth an empty Brightness text and
    // "+5" with its sign go out unchanged.
    const Case cases[] = {
        {"no values file yet", std::nullopt, 1, {"0", "0", "255", "0", 10},
         "[Custom 1]\n"
         "Brightness=0\n"
         "Contrast=0\n"
         "Highlight=255\n"
         "Shadow=0\n"
         "Gamma=10\n"},
        {"a new section after the one written at close, in the file's line ends",
         "; written at close\r\n[SaveCustom]\r\nScanTimes=2\r\nBrightness=-20\r\n", 1,
         {"-35", "12", "240", "8", 14},
         "; written at close\r\n[SaveCustom]\r\nScanTimes=2\r\nBrightness=-20\r\n"
         "\r\n"
         "[Custom 1]\r\n"
         "Brightness=-35\r\n"
         "Contrast=12\r\n"
         "Highlight=240\r\n"
         "Shadow=8\r\n"
         "Gamma=14\r\n"},
        {"a section a delete left empty is filled in place",
         "[Custom 2]\nBrightness=\nContrast=\nHighlight=\nShadow=\nGamma=\n\n" + saveCustomSection, 2,
         {"7", "-100", "128", "30", 1},
         "[Custom 2]\nBrightness=7\nContrast=-100\nHighlight=128\nShadow=30\nGamma=1\n\n" + saveCustomSection},
        {"the edit texts are written as they stand", saveCustomSection, 3, {"", "+5", "0", "255", 30},
         saveCustomSection
             + "\n"
               "[Custom 3]\n"
               "Brightness=\n"
               "Contrast=+5\n"
               "Highlight=0\n"
               "Shadow=255\n"
               "Gamma=30\n"},
    };
    // Each case gets its own folder, so one case's result never becomes the next case's starting
    // file.
    for (const Case& writeCase : cases) {
        SCOPED_TRACE(writeCase.description);
        TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("TintovarValue.ini"));
        // With no starting bytes the file does not exist before the call.
        if (writeCase.before)
            writeFile(path, *writeCase.before);

        QString errorText;
        // The error text is printed only if the write reports failure.
        EXPECT_TRUE(writePresetValues(path, writeCase.presetNumber, writeCase.texts, &errorText))
            << errorText.toStdString();
        EXPECT_EQ(readFile(path), writeCase.after);
    }
}

// A path inside a folder that does not exist makes the write fail, and the reason must name the
// file.
TEST(PresetValuesWrite, FailsWithTheReasonWhenTheFolderIsMissing)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("absent/TintovarValue.ini"));
    QString errorText;
    EXPECT_FALSE(writePresetValues(path, 1, {"0", "0", "255", "0", 10}, &errorText));
    EXPECT_TRUE(errorText.contains(QStringLiteral("TintovarValue.ini"))) << errorText.toStdString();
}

// One file holds sections edited in ways a reader must tolerate; each preset number reads its own
// section and every key it cannot use reads as 0.
TEST(PresetValuesRead, ReadsTheFiveIntegersWithZeroForAnythingMissing)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("TintovarValue.ini"));
    // Section 2 is named in lower case, has spaces around "=" and after "99", an empty Gamma and
    // three keys missing; section 3 holds values with text in or after them.
    writeFile(path,
              saveCustomSection
                  + "[Custom 1]\nBrightness=-35\nContrast=12\nHighlight=240\nShadow=8\nGamma=14\n"
                    "[custom 2]\nbrightness = 99 \nGamma=\n"
                    "[Custom 3]\nBrightness=abc\nContrast=4x\n");

    struct Case {
        int presetNumber;
        PresetValues expected;
    };
    // "4x" reads as 4, so leading digits are taken and the rest ignored, while "abc" gives 0;
    // preset 4 has no section, so all five are 0.
    const Case cases[] = {
        {1, {-35, 12, 240, 8, 14}},
        {2, {99, 0, 0, 0, 0}},  // names in another case, missing and empty keys
        {3, {0, 4, 0, 0, 0}},   // values that do not start with a number
        {4, {0, 0, 0, 0, 0}},   // no such section
    };
    for (const Case& readCase : cases) {
        SCOPED_TRACE(readCase.presetNumber);
        EXPECT_EQ(readPresetValues(path, readCase.presetNumber), readCase.expected);
    }
    // A file that does not exist reads the same as a default PresetValues.
    EXPECT_EQ(readPresetValues(folder.filePath(QStringLiteral("absent.ini")), 1), PresetValues{});
}

TEST(PresetValuesRead, ReadsBackWhatWasWritten)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("TintovarValue.ini"));
    // The error pointer is left out here, so that argument can be omitted.
    ASSERT_TRUE(writePresetValues(path, 4, {"-100", "100", "0", "255", 1}));
    EXPECT_EQ(readPresetValues(path, 4), (PresetValues{-100, 100, 0, 255, 1}));
}

// Deleting index 1 of 4 removes [Custom 2]: each later preset's values move one section down key
// by key into the existing section, so its name case, spacing around "=" and the comment before it
// stay, a key the source lacks becomes an empty value, a key the target lacks is added after its
// last key, and the last section keeps all five keys with empty values.
TEST(PresetValuesRenumber, MovesLaterSectionsDownKeyByKeyAndEmptiesTheLast)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("TintovarValue.ini"));
    // Preset 3 was edited by hand: its section name is in another case, it has
    // spaces around "=" and lacks "Shadow".
    writeFile(path,
              "; Tintovar values\n"
              + saveCustomSection
              + "\n"
                "[Custom 1]\nBrightness=1\nContrast=11\nHighlight=201\nShadow=21\nGamma=11\n"
                "\n"
                "[Custom 2]\nBrightness=2\nContrast=12\nHighlight=202\nShadow=22\nGamma=12\n"
                "\n"
                "; edited by hand\n"
                "[custom 3]\nBrightness = 3\nContrast=13\nHighlight=203\nGamma=13\n"
                "\n"
                "[Custom 4]\nBrightness=-4\nContrast=14\nHighlight=204\nShadow=24\nGamma=14\n");

    QString errorText;
    // The index counts from 0 and the count is the number of presets before the delete.
    ASSERT_TRUE(renumberAfterDelete(path, 1, 4, &errorText)) << errorText.toStdString();

    EXPECT_EQ(readFile(path),
              "; Tintovar values\n"
              + saveCustomSection
              + "\n"
                "[Custom 1]\nBrightness=1\nContrast=11\nHighlight=201\nShadow=21\nGamma=11\n"
                "\n"
                // Preset 3 moved down, its missing key as an empty value.
                "[Custom 2]\nBrightness=3\nContrast=13\nHighlight=203\nShadow=\nGamma=13\n"
                "\n"
                "; edited by hand\n"
                // Preset 4 moved down into the hand-edited section, in place;
                // the key it lacked is added after the section's last key.
                "[custom 3]\nBrightness = -4\nContrast=14\nHighlight=204\nGamma=14\nShadow=24\n"
                "\n"
                "[Custom 4]\nBrightness=\nContrast=\nHighlight=\nShadow=\nGamma=\n");
}

// When nothing comes after the deleted preset, only its own section is emptied; the SaveCustom
// section after it is untouched, and a section that does not exist is appended after a blank line
// with five empty keys.
TEST(PresetValuesRenumber, DeletingTheLastOrOnlyPresetOnlyEmptiesItsSection)
{
    struct Case {
        const char* description;
        int deletedIndex;
        int presetCount;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"the last of two", 1, 2,
         "[Custom 1]\nBrightness=1\nContrast=2\nHighlight=3\nShadow=4\nGamma=5\n"
         "[Custom 2]\nBrightness=6\nContrast=7\nHighlight=8\nShadow=9\nGamma=10\n"
             + saveCustomSection,
         "[Custom 1]\nBrightness=1\nContrast=2\nHighlight=3\nShadow=4\nGamma=5\n"
         "[Custom 2]\nBrightness=\nContrast=\nHighlight=\nShadow=\nGamma=\n"
             + saveCustomSection},
        {"the only one", 0, 1,
         saveCustomSection + "[Custom 1]\nBrightness=1\nContrast=2\nHighlight=3\nShadow=4\nGamma=5\n",
         saveCustomSection + "[Custom 1]\nBrightness=\nContrast=\nHighlight=\nShadow=\nGamma=\n"},
        {"a preset whose section is missing", 0, 1, saveCustomSection,
         saveCustomSection + "\n[Custom 1]\nBrightness=\nContrast=\nHighlight=\nShadow=\nGamma=\n"},
    };
    for (const Case& renumbering : cases) {
        SCOPED_TRACE(renumbering.description);
        TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("TintovarValue.ini"));
        writeFile(path, renumbering.before);

        EXPECT_TRUE(renumberAfterDelete(path, renumbering.deletedIndex, renumbering.presetCount));
        EXPECT_EQ(readFile(path), renumbering.after);
    }
}

// An index below 0, an index equal to the count and a count of 0 each name no existing preset;
// each must fail with a reason and leave the file's bytes exactly as written.
TEST(PresetValuesRenumber, RefusesAPresetThatDoesNotExistAndLeavesTheFileAlone)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("TintovarValue.ini"));
    const QByteArray before = saveCustomSection + "[Custom 1]\nBrightness=1\n";
    writeFile(path, before);

    for (const auto& [deletedIndex, presetCount] : {std::pair{-1, 1}, std::pair{1, 1}, std::pair{0, 0}}) {
        SCOPED_TRACE(testing::Message() << deletedIndex << " of " << presetCount);
        QString errorText;
        EXPECT_FALSE(renumberAfterDelete(path, deletedIndex, presetCount, &errorText));
        EXPECT_FALSE(errorText.isEmpty());
        // The same file is reused across the three pairs, so each check also shows that the
        // earlier refusals changed nothing.
        EXPECT_EQ(readFile(path), before);
    }
}

} // namespace
} // namespace tintovar::presets
