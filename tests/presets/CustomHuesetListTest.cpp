/*
 * Drives the preset list dialog through real widgets. Each test points it at a temporary folder,
 * writes a hueset.qzc of a chosen length, and runs DoModal with a callback that acts while the
 * dialog is open. The tests then check the chosen row in m_nSelected, the count in m_nPresetCount
 * and any message sent to the scripted message service. A damaged length gives an empty list with
 * no message, while a file that cannot be opened gives one file error before the dialog shows. The
 * dialog's texts come from the language section named in scanner.ini, with defaults and length
 * limits.
 */
#include "presets/CustomHuesetList.h"

#include "platform/DialogBuilder.h"
#include "presets/PresetFile.h"
#include "res/DialogTemplates.h"

#include "TestSupport.h"
#include "WidgetDriving.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tintovar::presets {
namespace {

using test::TemporaryFolder;

// Looks the control up by its resource id and dereferences it; SetUp asserts that the fixture's
// dialog has each control used.
QListWidget& listOf(const CCustomHuesetList& dialog)
{
    return *platform::control<QListWidget>(dialog, res::id::PresetListBox);
}

QPushButton& buttonOf(const CCustomHuesetList& dialog, int id)
{
    return *platform::control<QPushButton>(dialog, id);
}

// Builds the entries the list is expected to show, from "label 1" to "label n". A count of zero
// gives an empty list.
QStringList presetNames(const QString& label, int presetCount)
{
    QStringList names;
    for (int presetNumber = 1; presetNumber <= presetCount; ++presetNumber)
        names.append(QStringLiteral("%1 %2").arg(label).arg(presetNumber));
    return names;
}

void pressButton(CCustomHuesetList& dialog, int id)
{
    QTest::mouseClick(&buttonOf(dialog, id), Qt::LeftButton);
}

class PresetListDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(platform::control<QListWidget>(m_dialog, res::id::PresetListBox), nullptr);
        ASSERT_NE(platform::control<QPushButton>(m_dialog, res::id::Ok), nullptr);
        ASSERT_NE(platform::control<QPushButton>(m_dialog, res::id::Cancel), nullptr);
        // Pointing the dialog at the temporary folder is how each test chooses the preset and
        // language files it reads.
        m_dialog.m_strFolder = m_folder.path();
    }

    void writePresetFile(int presetCount)
    {
        // The header and presetCount records are filled with one repeated byte. The tests vary
        // only the length, and the dialog's count follows it.
        test::writeFile(presetFilePath(), QByteArray(headerSize + presetCount * recordSize, '\x33'));
    }

    QString presetFilePath() const { return m_folder.filePath(QStringLiteral("hueset.qzc")); }

    // Runs the dialog as Delete does; `user` acts while it is open and is
    // expected to close it.
    int run(const std::function<void(CCustomHuesetList&)>& user)
    {
        test::whenModalDialogOpens([this, user](QWidget* opened) {
            EXPECT_EQ(opened, &m_dialog);
            user(m_dialog);
            // If the callback left the dialog open, DoModal would never return. The test is failed
            // and the dialog rejected so the run still ends.
            if (m_dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                m_dialog.done(QDialog::Rejected);
            }
        });
        // The result is the dialog's code: Accepted from OK or Enter, Rejected from Cancel, Escape
        // or the close box.
        return m_dialog.DoModal();
    }

    TemporaryFolder m_folder;
    test::ScriptedMessageService m_messages;
    // m_dialog is declared after m_messages, so the message service it is built with already
    // exists; reversing the two would hand it an unbuilt member.
    CCustomHuesetList m_dialog{m_messages};
};

TEST_F(PresetListDialog, StartsWithNothingChosenAndNoPresets)
{
    EXPECT_EQ(m_dialog.m_nSelected, 0);
    EXPECT_EQ(m_dialog.m_nPresetCount, 0);
    // A freshly built dialog is checked for the empty folder, because SetUp has already set the
    // fixture's own.
    EXPECT_TRUE(CCustomHuesetList(m_messages).m_strFolder.isEmpty());
    EXPECT_EQ(m_dialog.m_listPresets, &listOf(m_dialog));
}

TEST_F(PresetListDialog, ListsThePresetsWithTheFirstSelectedAndOkTakesIt)
{
    writePresetFile(3);
    // A stale choice from before opening is not kept. The first preset is selected on open, so OK
    // stores row 0.
    m_dialog.m_nSelected = 5;

    const int result = run([](CCustomHuesetList& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("List"));
        EXPECT_EQ(buttonOf(dialog, res::id::Ok).text(), QStringLiteral("OK"));
        EXPECT_EQ(test::listEntries(listOf(dialog)), presetNames(QStringLiteral("Custom"), 3));
        EXPECT_EQ(test::selectedRow(listOf(dialog)), 0);
        // Focus starts on OK, so Enter accepts without the user moving to it.
        EXPECT_EQ(dialog.focusWidget(), &buttonOf(dialog, res::id::Ok));
        pressButton(dialog, res::id::Ok);
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_dialog.m_nSelected, 0);
    EXPECT_EQ(m_dialog.m_nPresetCount, 3);
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_F(PresetListDialog, ClickingTheThirdPresetThenOkChoosesIt)
{
    writePresetFile(3);

    const int result = run([](CCustomHuesetList& dialog) {
        test::clickRow(listOf(dialog), 2);
        EXPECT_EQ(test::selectedRow(listOf(dialog)), 2);
        pressButton(dialog, res::id::Ok);
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_dialog.m_nSelected, 2);
}

TEST_F(PresetListDialog, EnterTakesTheSelectedPreset)
{
    writePresetFile(2);
    run([](CCustomHuesetList& dialog) {
        test::clickRow(listOf(dialog), 1);
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(m_dialog.m_nSelected, 1);
}

TEST_F(PresetListDialog, CancelEscapeAndTheCloseBoxKeepThePreviousChoiceAndTheFile)
{
    // Each way is run against the same file. Each must give Rejected, keep the previous choice and
    // leave the file's bytes unchanged.
    const std::pair<const char*, std::function<void(CCustomHuesetList&)>> ways[] = {
        {"Cancel", [](CCustomHuesetList& dialog) { pressButton(dialog, res::id::Cancel); }},
        {"Escape", [](CCustomHuesetList& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [](CCustomHuesetList& dialog) { dialog.close(); }},
    };
    writePresetFile(3);
    const QByteArray before = test::readFile(presetFilePath());
    for (const auto& [way, closeDialog] : ways) {
        SCOPED_TRACE(way);
        // The choice is reset to 1 for each way, then row 2 is clicked before closing; a rejected
        // dialog must not store the click.
        m_dialog.m_nSelected = 1;

        const int result = run([closeDialog](CCustomHuesetList& dialog) {
            test::clickRow(listOf(dialog), 2);
            closeDialog(dialog);
        });

        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(m_dialog.m_nSelected, 1);
        EXPECT_EQ(test::readFile(presetFilePath()), before);
    }
}

TEST_F(PresetListDialog, OkWithTheSelectionClearedChoosesNothing)
{
    writePresetFile(2);
    run([](CCustomHuesetList& dialog) {
        QListWidget& list = listOf(dialog);
        const QPoint centre = list.visualItemRect(list.item(0)).center();
        // A control-click on the only selected row clears the selection, and OK then stores -1.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centre);
        EXPECT_EQ(test::selectedRow(list), -1);
        pressButton(dialog, res::id::Ok);
    });
    EXPECT_EQ(m_dialog.m_nSelected, -1);
}

TEST_F(PresetListDialog, TheListFollowsThePresetFileLength)
{
    struct Case {
        const char* description;
        qint64 length;
        int presets;
    };
    // 768 is the header alone, and 768 + 10 × 256 = 3328 gives ten presets. 1000 leaves 232 bytes
    // past the header, not a whole record, and 700 is shorter than the header, so both count as
    // none.
    const Case cases[] = {
        {"header only", 768, 0},
        {"ten presets", 768 + 10 * 256, 10},
        {"damaged: not whole records", 1000, 0},
        {"damaged: shorter than the header", 700, 0},
    };
    for (const Case& fileCase : cases) {
        SCOPED_TRACE(fileCase.description);
        test::writeFile(presetFilePath(), QByteArray(fileCase.length, '\x33'));
        // Set to a stale value so the test shows the dialog overwrites the count each time it
        // opens.
        m_dialog.m_nPresetCount = 99;

        run([&fileCase](CCustomHuesetList& dialog) {
            EXPECT_EQ(test::listEntries(listOf(dialog)), presetNames(QStringLiteral("Custom"), fileCase.presets));
            EXPECT_EQ(test::selectedRow(listOf(dialog)), fileCase.presets == 0 ? -1 : 0);
            pressButton(dialog, res::id::Ok);
        });

        EXPECT_EQ(m_dialog.m_nPresetCount, fileCase.presets);
        EXPECT_EQ(m_dialog.m_nSelected, fileCase.presets == 0 ? -1 : 0);
        // A damaged length only empties the list; it sends no message.
        EXPECT_TRUE(m_messages.shown.isEmpty());
    }
}

// Between two openings the file grows from two presets to three, and the second opening must show
// three.
TEST_F(PresetListDialog, EachOpeningReadsTheFileAfresh)
{
    writePresetFile(2);
    run([](CCustomHuesetList& dialog) { pressButton(dialog, res::id::Cancel); });
    writePresetFile(3);

    run([](CCustomHuesetList& dialog) {
        EXPECT_EQ(test::listEntries(listOf(dialog)), presetNames(QStringLiteral("Custom"), 3));
        pressButton(dialog, res::id::Cancel);
    });
    EXPECT_EQ(m_dialog.m_nPresetCount, 3);
}

TEST_F(PresetListDialog, ThePresetFileIsFreeWhileTheDialogIsOpen)
{
    writePresetFile(2);
    run([this](CCustomHuesetList& dialog) {
        // Opening the preset file from inside the dialog must succeed, so the dialog does not keep
        // its hold on the file while it is shown.
        PresetFile otherOperation;
        EXPECT_TRUE(otherOperation.open(presetFilePath())) << otherOperation.errorMessage().toStdString();
        pressButton(dialog, res::id::Cancel);
    });
}

TEST_F(PresetListDialog, AFileThatCannotBeOpenedGivesTheFileErrorAndAnEmptyList)
{
    struct Case {
        const char* description;
        bool fileExists;
        bool heldByAnotherCopy;
    };
    const Case cases[] = {
        {"held by another running copy", true, true},
        {"missing", false, false},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.description);
        TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("hueset.qzc"));
        // 768 + 3 × 256 is a well-formed file of three presets, so in the first case only the
        // other copy's hold makes the open fail.
        if (failure.fileExists)
            test::writeFile(path, QByteArray(768 + 3 * 256, '\x33'));
        PresetFile otherCopy;
        if (failure.heldByAnotherCopy) {
            ASSERT_TRUE(otherCopy.open(path));
        }

        test::ScriptedMessageService messages;
        CCustomHuesetList dialog(messages);
        dialog.m_strFolder = folder.path();
        dialog.m_nPresetCount = 4;
        bool shownBeforeTheDialog = false;
        // Records whether the dialog was hidden when the message was shown; the error is expected
        // before the dialog appears.
        messages.onShow = [&](const platform::Message&) { shownBeforeTheDialog = !dialog.isVisible(); };
        test::whenModalDialogOpens([&dialog](QWidget*) {
            EXPECT_EQ(listOf(dialog).count(), 0);
            pressButton(dialog, res::id::Ok);
        });

        EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
        ASSERT_EQ(messages.shown.size(), 1);
        const platform::Message& message = messages.shown.first();
        // Compared with the text fileErrorText builds for this path and an empty reason, less its
        // final character, so any reason may follow.
        EXPECT_TRUE(message.text.startsWith(platform::fileErrorText(path, QString()).chopped(1)))
            << message.text.toStdString();
        EXPECT_EQ(message.buttons, platform::MessageButtons::Ok);
        EXPECT_TRUE(shownBeforeTheDialog);
        // A failed open keeps the earlier count, while the selection becomes -1 because the list
        // is empty.
        EXPECT_EQ(dialog.m_nPresetCount, 4);
        EXPECT_EQ(dialog.m_nSelected, -1);
    }
}

TEST_F(PresetListDialog, TextsComeFromTheLanguageSectionOfTheScannersFiles)
{
    writePresetFile(2);
    // scanner.ini's LANGUAGE key names the section of vizud.ini to read. The English section holds
    // a wrong value to show it is skipped.
    test::writeFile(m_folder.filePath(QStringLiteral("scanner.ini")), "[LANGUAGE]\r\nLANGUAGE=Deutsch\r\n");
    test::writeFile(m_folder.filePath(QStringLiteral("vizud.ini")),
                    "[English]\r\nList=Wrong section\r\n"
                    "[Deutsch]\r\nList=Liste\r\nCustom=Vorgabe\r\nIDC_OK=Weiter\r\nID_CANCEL=Abbrechen\r\n");

    run([](CCustomHuesetList& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Liste"));
        EXPECT_EQ(test::listEntries(listOf(dialog)), presetNames(QStringLiteral("Vorgabe"), 2));
        EXPECT_EQ(buttonOf(dialog, res::id::Ok).text(), QStringLiteral("Weiter"));
        EXPECT_EQ(buttonOf(dialog, res::id::Cancel).text(), QStringLiteral("Abbrechen"));
        pressButton(dialog, res::id::Cancel);
    });
}

TEST_F(PresetListDialog, MissingTextsFallBackToTheirDefaults)
{
    struct Case {
        const char* description;
        QByteArray scannerIni;  // empty: no file
        QByteArray vizudIni;    // empty: no file
    };
    const Case cases[] = {
        {"no language files", {}, {}},
        {"no scanner.ini, so no language name", {}, "[Deutsch]\nList=Liste\n"},
        {"keys missing from the language section", "[LANGUAGE]\nLANGUAGE=Deutsch\n", "[Deutsch]\nOther=x\n"},
    };
    for (const Case& languageCase : cases) {
        SCOPED_TRACE(languageCase.description);
        TemporaryFolder folder;
        test::writeFile(folder.filePath(QStringLiteral("hueset.qzc")), QByteArray(768 + 256, '\x33'));
        // An empty field means that file is not written at all.
        if (!languageCase.scannerIni.isEmpty())
            test::writeFile(folder.filePath(QStringLiteral("scanner.ini")), languageCase.scannerIni);
        if (!languageCase.vizudIni.isEmpty())
            test::writeFile(folder.filePath(QStringLiteral("VIZUD.INI")), languageCase.vizudIni);

        CCustomHuesetList dialog(m_messages);
        dialog.m_strFolder = folder.path();
        test::whenModalDialogOpens([&dialog](QWidget*) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("List"));
            EXPECT_EQ(test::listEntries(listOf(dialog)), QStringList{QStringLiteral("Custom 1")});
            EXPECT_EQ(buttonOf(dialog, res::id::Ok).text(), QStringLiteral("OK"));
            // Not the template's "Cancel".
            EXPECT_EQ(buttonOf(dialog, res::id::Cancel).text(), QStringLiteral("CANCEL"));
            dialog.reject();
        });
        dialog.DoModal();
    }
}

TEST_F(PresetListDialog, TheLabelIsCutTo31CharactersAndTheOtherTextsTo255)
{
    writePresetFile(1);
    // The label is 40 characters and the caption 300, both past their limits; the list shows 31 of
    // the label and the title 255 of the caption.
    const QByteArray longLabel(40, 'L');
    const QByteArray longCaption(300, 'C');
    test::writeFile(m_folder.filePath(QStringLiteral("scanner.ini")), "[LANGUAGE]\nLANGUAGE=Deutsch\n");
    test::writeFile(m_folder.filePath(QStringLiteral("VIZUD.INI")),
                    "[Deutsch]\nCustom=" + longLabel + "\nList=" + longCaption + "\n");

    run([](CCustomHuesetList& dialog) {
        EXPECT_EQ(test::listEntries(listOf(dialog)), QStringList{QString(31, u'L') + QStringLiteral(" 1")});
        EXPECT_EQ(dialog.windowTitle(), QString(255, u'C'));
        pressButton(dialog, res::id::Cancel);
    });
}

} // namespace
} // namespace tintovar::presets
