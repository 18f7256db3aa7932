/*
 * Checks the scan progress notice against a real owner widget. With 0 as its second argument, an
 * update shows the notice, disables the owner and puts the line counts in its label and bar;
 * destroying it re-enables the owner. With 60'000, an update that already reports the last line
 * leaves it hidden.
 */
#include "scanner/ScanProgressNotice.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace tintovar::scanner {
namespace {

TEST(ScanProgressNotice, ShowsTheLinesReadAndKeepsItsOwnerFromInput)
{
    QWidget owner;
    owner.show();
    {
        ScanProgressNotice notice(owner, 0);
        notice.update(117, 1169);
        EXPECT_TRUE(notice.isVisible());
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_EQ(notice.findChild<QLabel*>()->text(), "Reading line 117 of 1169");
        EXPECT_EQ(notice.findChild<QProgressBar*>()->value(), 117);
        EXPECT_EQ(notice.findChild<QProgressBar*>()->maximum(), 1169);
    }
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(owner.findChild<ScanProgressNotice*>(), nullptr);
}

TEST(ScanProgressNotice, AFastScanShowsNothing)
{
    QWidget owner;
    owner.show();
    ScanProgressNotice notice(owner, 60'000);
    notice.update(1169, 1169);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_TRUE(owner.isEnabled());
}

} // namespace
} // namespace tintovar::scanner
