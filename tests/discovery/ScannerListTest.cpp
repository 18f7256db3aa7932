/*
 * Tests the scanner list dialog by running it modally and driving its list and OK button with
 * simulated mouse and key input while it is open. Each test fills the dialog's public fields
 * (m_arrNames, m_strLanguageDir, m_strCurrent) before DoModal. A callback registered with
 * whenModalDialogOpens acts on the open dialog. The test then checks the DoModal result and
 * m_nSelected, which stays -1 whenever the user leaves without a valid choice. Captions come from
 * Grabwell_lng.ini in the language folder, with English text used when the file, section or keys
 * are missing.
 */
#include "scanner/ScannerList.h"

#include "platform/DialogBuilder.h"
#include "res/DialogTemplates.h"

#include "TestSupport.h"
#include "WidgetDriving.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tintovar::scanner {
namespace {

using test::TemporaryFolder;

// The fixture checks that both controls exist, so these need not.
QListWidget& listOf(CScannerList& dialog)
{
    return *platform::control<QListWidget>(dialog, res::id::ScannerListBox);
}

QPushButton& okButtonOf(CScannerList& dialog)
{
    return *platform::control<QPushButton>(dialog, res::id::Ok);
}

// Gives each test one dialog and one empty temporary language folder; tests that loop over cases
// build their own local dialog instead, so no state carries between cases.
class ScannerListDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(platform::control<QListWidget>(m_dialog, res::id::ScannerListBox), nullptr);
        ASSERT_NE(platform::control<QPushButton>(m_dialog, res::id::Ok), nullptr);
    }

    // Runs the dialog as the main dialog does; `user` acts while it is open
    // and is expected to close it.
    int run(const std::function<void(CScannerList&)>& user)
    {
        // The callback is registered before DoModal because DoModal blocks until the dialog
        // closes; if `user` leaves it open, the test records a failure and rejects it so DoModal
        // returns instead of hanging the run.
        test::whenModalDialogOpens([this, user](QWidget* opened) {
            EXPECT_EQ(opened, &m_dialog);
            user(m_dialog);
            if (m_dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                m_dialog.done(QDialog::Rejected);
            }
        });
        return m_dialog.DoModal();
    }

    static void pressOk(CScannerList& dialog)
    {
        QTest::mouseClick(&okButtonOf(dialog), Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the dialog goes before the folder whose path it
    // was given.
    TemporaryFolder m_languageFolder;
    CScannerList m_dialog;
};

TEST_F(ScannerListDialog, ListsNamesInArrayOrderWithTheFirstSelected)
{
    // The names are unsorted, of mixed case and include an empty one; the list must show them
    // unchanged, so any sorting or dropping of blanks would break the comparison below.
    m_dialog.m_arrNames = {QStringLiteral("Zeta 600"), QStringLiteral("alpha 300"), QString(),
                           QStringLiteral("Mid 1200")};
    m_dialog.m_strLanguageDir = m_languageFolder.path();
    // Before DoModal nothing is chosen; -1 is also the value every no-choice test below expects
    // afterwards.
    EXPECT_EQ(m_dialog.m_nSelected, -1);

    const int result = run([](CScannerList& dialog) {
        QListWidget& list = listOf(dialog);
        EXPECT_EQ(test::listEntries(list), dialog.m_arrNames);
        EXPECT_EQ(test::selectedRow(list), 0);
        EXPECT_EQ(dialog.focusWidget(), &okButtonOf(dialog));
        pressOk(dialog);
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_dialog.m_nSelected, 0);
}

TEST_F(ScannerListDialog, CaptionAndOkTextComeFromTheLanguageFile)
{
    // The file uses CRLF line ends and UTF-8, so the caption only matches if the ä is read as
    // UTF-8 and the \r is not kept in the value.
    test::writeFile(m_languageFolder.filePath(QStringLiteral("Grabwell_lng.ini")),
                    "[Language]\r\nIDC_027=Scanner w\xc3\xa4hlen\r\nIDC_016=Weiter\r\n");
    m_dialog.m_arrNames = {QStringLiteral("Model A")};
    // The walk hands over a subfolder without its trailing "/".
    m_dialog.m_strLanguageDir = m_languageFolder.path().chopped(1);

    run([](CScannerList& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scanner wählen"));
        EXPECT_EQ(okButtonOf(dialog).text(), QStringLiteral("Weiter"));
        pressOk(dialog);
    });
}

TEST_F(ScannerListDialog, CaptionAndOkTextFallBackToEnglish)
{
    struct Case {
        const char* description;
        QByteArray languageFile;  // empty: no file at all
    };
    // Each case makes the dialog miss both keys in a different way: no file at all, the keys under
    // a section other than [Language], or the right section holding only other keys.
    const Case cases[] = {
        {"no language file", {}},
        {"another section", "[English]\nIDC_027=Wrong section\nIDC_016=Wrong\n"},
        {"keys missing", "[Language]\nIDC_999=Other\n"},
    };
    for (const Case& languageCase : cases) {
        SCOPED_TRACE(languageCase.description);
        // A fresh folder and dialog per case, so a file written for one case cannot be seen by the
        // next.
        TemporaryFolder folder;
        if (!languageCase.languageFile.isEmpty())
            test::writeFile(folder.filePath(QStringLiteral("Grabwell_lng.ini")), languageCase.languageFile);

        CScannerList dialog;
        dialog.m_arrNames = {QStringLiteral("Model A")};
        dialog.m_strLanguageDir = folder.path();
        // The callback rejects directly because this dialog is a local, not the fixture's m_dialog
        // that run() checks against.
        test::whenModalDialogOpens([&dialog](QWidget*) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Scanner"));
            EXPECT_EQ(okButtonOf(dialog).text(), QStringLiteral("OK"));
            dialog.reject();
        });
        dialog.DoModal();
    }
}

TEST_F(ScannerListDialog, ClickingAnotherEntryThenOkChoosesIt)
{
    m_dialog.m_arrNames = {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};

    const int result = run([](CScannerList& dialog) {
        QListWidget& list = listOf(dialog);
        // Clicking row 2 must move the selection away from the preselected row 0, and OK must
        // report the row clicked, not the first.
        test::clickRow(list, 2);
        EXPECT_EQ(test::selectedRow(list), 2);
        pressOk(dialog);
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_dialog.m_nSelected, 2);
}

TEST_F(ScannerListDialog, DoubleClickingAnEntryChoosesIt)
{
    m_dialog.m_arrNames = {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};

    const int result = run([](CScannerList& dialog) {
        QListWidget& list = listOf(dialog);
        // A single click first selects row 1; the double-click must then close the dialog as
        // Accepted by itself, because this callback never presses OK.
        const QPoint centre = list.visualItemRect(list.item(1)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_dialog.m_nSelected, 1);
}

TEST_F(ScannerListDialog, EnterTakesTheSelectedEntry)
{
    m_dialog.m_arrNames = {QStringLiteral("First"), QStringLiteral("Second")};

    run([](CScannerList& dialog) {
        test::clickRow(listOf(dialog), 1);
        // Return is sent to the dialog, not the list, so the dialog's own default handling must
        // accept it with the row clicked just before.
        QTest::keyClick(&dialog, Qt::Key_Return);
    });

    EXPECT_EQ(m_dialog.m_nSelected, 1);
}

TEST_F(ScannerListDialog, EscapeOrTheCloseBoxLeavesNoChoice)
{
    // Both ways close after a different row was clicked, which shows that a click alone never sets
    // m_nSelected.
    const std::pair<const char*, std::function<void(CScannerList&)>> ways[] = {
        {"Escape", [](CScannerList& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [](CScannerList& dialog) { dialog.close(); }},
    };
    for (const auto& [way, closeDialog] : ways) {
        SCOPED_TRACE(way);
        CScannerList dialog;
        dialog.m_arrNames = {QStringLiteral("First"), QStringLiteral("Second")};
        test::whenModalDialogOpens([&dialog, closeDialog](QWidget*) {
            test::clickRow(listOf(dialog), 1);
            closeDialog(dialog);
        });

        EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
        EXPECT_EQ(dialog.m_nSelected, -1);
    }
}

TEST_F(ScannerListDialog, OneScannerIsStillShownAndOkTakesIt)
{
    // With a single name the dialog must still be shown and wait for OK rather than choosing that
    // name silently.
    m_dialog.m_arrNames = {QStringLiteral("Only Model")};

    run([](CScannerList& dialog) {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(test::listEntries(listOf(dialog)), QStringList{QStringLiteral("Only Model")});
        EXPECT_EQ(test::selectedRow(listOf(dialog)), 0);
        pressOk(dialog);
    });

    EXPECT_EQ(m_dialog.m_nSelected, 0);
}

TEST_F(ScannerListDialog, PreselectsTheLastNameEqualToCurrentWithoutRegardToCase)
{
    struct Case {
        const char* current;
        int preselected;
    };
    // An empty current name selects row 0; "gamma" matches "Gamma" at 3; "Delta" matches nothing
    // and "Bet" is only a prefix, so both leave no row selected and OK then yields -1.
    const Case cases[] = {
        {"", 0},
        {"gamma", 3},
        {"BETA", 2},  // "Beta" and "beta" both match; the later one wins
        {"Delta", -1},
        {"Bet", -1},
    };
    for (const Case& preselection : cases) {
        SCOPED_TRACE(preselection.current);
        CScannerList dialog;
        dialog.m_arrNames = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("beta"),
                             QStringLiteral("Gamma")};
        dialog.m_strCurrent = QString::fromUtf8(preselection.current);
        test::whenModalDialogOpens([&dialog, &preselection](QWidget*) {
            EXPECT_EQ(test::selectedRow(listOf(dialog)), preselection.preselected);
            QTest::mouseClick(&okButtonOf(dialog), Qt::LeftButton);
        });

        EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_nSelected, preselection.preselected);
    }
}

TEST_F(ScannerListDialog, OkWithTheSelectionClearedGivesNoChoice)
{
    m_dialog.m_arrNames = {QStringLiteral("First"), QStringLiteral("Second")};

    run([](CScannerList& dialog) {
        QListWidget& list = listOf(dialog);
        const QPoint centre = list.visualItemRect(list.item(0)).center();
        // Ctrl-click on the already selected row 0 deselects it, so OK runs with no selection and
        // must report -1 rather than the row that was preselected.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centre);
        EXPECT_EQ(test::selectedRow(list), -1);
        pressOk(dialog);
    });

    EXPECT_EQ(m_dialog.m_nSelected, -1);
}

TEST_F(ScannerListDialog, EmptyListGivesNoChoiceOnOk)
{
    // With m_arrNames left empty the list has no rows, and OK must leave m_nSelected at -1.
    run([](CScannerList& dialog) {
        EXPECT_EQ(listOf(dialog).count(), 0);
        pressOk(dialog);
    });

    EXPECT_EQ(m_dialog.m_nSelected, -1);
}

} // namespace
} // namespace tintovar::scanner
