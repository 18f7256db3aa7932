/*
 * Tests DialogMessageService::show against a real QMessageBox. Before calling show, each test
 * registers a callback through whenModalDialogOpens; it acts on the box once the box is up. The
 * parameterised cases simulate a click, Escape or closing the box and check which MessageAnswer
 * comes back. The other tests record the box's text, title, icon, buttons, flags, modality and
 * parent while it is open, because the box is gone once show returns.
 */
#include "platform/MessageService.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace tintovar::platform;
using tintovar::test::whenModalDialogOpens;

// The four ways a user can leave the box; each case maps one of them to an expected answer.
enum class UserAction { ClickOk, ClickCancel, PressEscape, CloseBox };

struct AnswerCase {
    const char* name;
    MessageButtons buttons;
    UserAction action;
    MessageAnswer expected;
};

void PrintTo(const AnswerCase& item, std::ostream* out)
{
    *out << item.name;
}

class MessageAnswers : public testing::TestWithParam<AnswerCase> {};

// For a box with only Ok, Escape and closing the box still answer Ok. With Ok and Cancel, both
// count as Cancel.
TEST_P(MessageAnswers, UserActionGivesTheAnswer)
{
    const AnswerCase& item = GetParam();
    bool sawBox = false;
    whenModalDialogOpens([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // A window that is not a message box is closed so that show can return and the test can
        // report the failure instead of hanging.
        if (box == nullptr) {
            ADD_FAILURE() << "the modal window is not a message box";
            dialog->close();
            return;
        }
        sawBox = true;
        switch (item.action) {
        case UserAction::ClickOk:
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            break;
        case UserAction::ClickCancel:
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
            break;
        case UserAction::PressEscape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case UserAction::CloseBox:
            box->close();
            break;
        }
    });

    DialogMessageService service;
    const MessageAnswer answer =
        service.show(nullptr, Message{QStringLiteral("Question"), QStringLiteral("Caption"),
                                      MessageIcon::None, item.buttons, false});

    // Checks that the callback really saw the box, so the answer comes from the simulated action.
    EXPECT_TRUE(sawBox);
    EXPECT_EQ(answer, item.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageAnswers,
    testing::Values(
        AnswerCase{"OkOnlyClickOk", MessageButtons::Ok, UserAction::ClickOk, MessageAnswer::Ok},
        AnswerCase{"OkOnlyEscape", MessageButtons::Ok, UserAction::PressEscape, MessageAnswer::Ok},
        AnswerCase{"OkOnlyCloseBox", MessageButtons::Ok, UserAction::CloseBox, MessageAnswer::Ok},
        AnswerCase{"OkCancelClickOk", MessageButtons::OkCancel, UserAction::ClickOk, MessageAnswer::Ok},
        AnswerCase{"OkCancelClickCancel", MessageButtons::OkCancel, UserAction::ClickCancel,
                   MessageAnswer::Cancel},
        AnswerCase{"OkCancelEscape", MessageButtons::OkCancel, UserAction::PressEscape,
                   MessageAnswer::Cancel},
        AnswerCase{"OkCancelCloseBox", MessageButtons::OkCancel, UserAction::CloseBox,
                   MessageAnswer::Cancel}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// What the box showed, noted while it was up.
struct ShownBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool onTop = false;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = nullptr;
    Qt::TextFormat format = Qt::AutoText;
};

// Shows the message, records what the box displayed, then clicks Ok to end it. Every message shown
// here includes an Ok button.
ShownBox showAndNote(QWidget* owner, const Message& message)
{
    ShownBox noted;
    whenModalDialogOpens([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box == nullptr) {
            ADD_FAILURE() << "the modal window is not a message box";
            dialog->close();
            return;
        }
        // The fields are assigned in ShownBox's declaration order.
        noted = {box->text(),
                 box->windowTitle(),
                 box->icon(),
                 static_cast<int>(box->buttons().size()),
                 box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                 box->windowModality(),
                 box->parentWidget(),
                 box->textFormat()};
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    DialogMessageService().show(owner, message);
    return noted;
}

TEST(DialogMessageService, ShowsTextCaptionAndIcon)
{
    struct Case {
        MessageIcon icon;
        QMessageBox::Icon shown;
    };
    for (const Case& item : {Case{MessageIcon::None, QMessageBox::NoIcon},
                             Case{MessageIcon::Information, QMessageBox::Information},
                             Case{MessageIcon::Exclamation, QMessageBox::Warning},
                             Case{MessageIcon::Error, QMessageBox::Critical}}) {
        // The text contains markup; it must come back unchanged and with plain-text format, so the
        // tags are shown literally and not rendered.
        const ShownBox shown = showAndNote(
            nullptr, Message{QStringLiteral("No paper in <b>feeder</b>"), QStringLiteral("Scanner"),
                             item.icon, MessageButtons::Ok, false});
        EXPECT_EQ(shown.text, QStringLiteral("No paper in <b>feeder</b>"));
        EXPECT_EQ(shown.format, Qt::PlainText);
        EXPECT_EQ(shown.title, QStringLiteral("Scanner"));
        EXPECT_EQ(shown.icon, item.shown);
        EXPECT_EQ(shown.buttonCount, 1);
        EXPECT_FALSE(shown.onTop);
    }
}

TEST(DialogMessageService, EmptyCaptionShowsTheApplicationName)
{
    // A non-empty application name is required, because with an empty name an empty title would
    // match and prove nothing.
    ASSERT_FALSE(QCoreApplication::applicationName().isEmpty());
    const ShownBox shown =
        showAndNote(nullptr, Message{QStringLiteral("File not found"), QString(),
                                     MessageIcon::None, MessageButtons::Ok, false});
    EXPECT_EQ(shown.title, QCoreApplication::applicationName());
}

TEST(DialogMessageService, StaysOnTopAndModalToItsOwner)
{
    // The owner is shown and exposed first, so the box has a visible window to be modal to.
    QDialog owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const ShownBox shown =
        showAndNote(&owner, Message{QStringLiteral("Do you want to add a Custom 1 ?"),
                                    QStringLiteral("Add Confirm"), MessageIcon::Information,
                                    MessageButtons::OkCancel, true});
    // This message passes true as its last field, whereas the earlier cases pass false and expect
    // no stay-on-top flag.
    EXPECT_TRUE(shown.onTop);
    EXPECT_EQ(shown.parent, &owner);
    EXPECT_EQ(shown.modality, Qt::WindowModal);
    EXPECT_EQ(shown.buttonCount, 2);
}

} // namespace
