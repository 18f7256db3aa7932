#include "res/ApplicationIcon.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationIcon, LoadsTheCompiledInPicture)
{
    const QIcon icon = tintovar::res::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage picture = icon.pixmap(QSize(256, 256)).toImage();
    EXPECT_EQ(picture.size(), QSize(256, 256));
    // Transparent round the drawing, so it sits on any panel colour.
    EXPECT_TRUE(picture.hasAlphaChannel());
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(128, 150)), 255);
}

} // namespace
