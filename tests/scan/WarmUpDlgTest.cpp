/*
 * Checks the warm-up notice built from its dialog template: its caption, its centred label text
 * and that it is modeless. It also checks where the notice appears when shown: centred over a
 * parent dialog, or on the screen's available area when it has none. Geometry is compared only
 * after the windows are exposed, and centres within one pixel on each axis count as equal.
 */
#include "platform/DialogBuilder.h"
#include "res/DialogTemplates.h"
#include "scanner/WarmUpDlg.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tintovar::scanner {
namespace {

// Centres may differ by the rounding of an odd size difference.
bool nearlyEqual(const QPoint& first, const QPoint& second)
{
    // For example, centres (340, 270) and (341, 269) count as equal; (342, 270) and (340, 270) do
    // not.
    return std::abs(first.x() - second.x()) <= 1 && std::abs(first.y() - second.y()) <= 1;
}

TEST(WarmUpNotice, ShowsItsTemplatesCaptionAndCentredText)
{
    CWarmUpDlg notice;

    EXPECT_EQ(notice.windowTitle(), QStringLiteral("WarmUP"));
    const auto* text = platform::control<QLabel>(notice, res::id::WarmUpText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Warming Up"));
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(notice.isModal());
}

TEST(WarmUpNotice, ShowsModelessCentredOverItsParent)
{
    QDialog mainDialog;
    mainDialog.setGeometry(40, 30, 600, 480);
    mainDialog.show();
    // Waiting for exposure lets the platform apply the main dialog's geometry before the notice is
    // placed against it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainDialog));

    CWarmUpDlg notice(&mainDialog);
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));

    EXPECT_TRUE(notice.isVisible());
    // A shown modeless notice leaves no active modal widget, so the main dialog keeps taking
    // input.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the notice must not block the main dialog";
    EXPECT_TRUE(nearlyEqual(notice.frameGeometry().center(), mainDialog.frameGeometry().center()))
        << "notice centre " << notice.frameGeometry().center().x() << "," << notice.frameGeometry().center().y()
        << ", main dialog centre " << mainDialog.frameGeometry().center().x() << ","
        << mainDialog.frameGeometry().center().y();
}

TEST(WarmUpNotice, ShowsCentredOnTheScreenWithoutAParent)
{
    CWarmUpDlg notice;
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));

    // The available geometry leaves out areas the platform reserves, so the expected centre is
    // that of the usable screen.
    const QRect screen = notice.screen()->availableGeometry();
    EXPECT_TRUE(nearlyEqual(notice.frameGeometry().center(), screen.center()))
        << "notice centre " << notice.frameGeometry().center().x() << "," << notice.frameGeometry().center().y();
}

} // namespace
} // namespace tintovar::scanner
