/*
 * Tests mulDiv, which multiplies and divides with rounding, and dialogUnitsToPixels, which turns a
 * rectangle in dialog units into pixels. With base units 6 and 13, x and width scale by 6/4 and y
 * and height by 13/8, each rounded on its own.
 */
#include "platform/DialogBuilder.h"

#include <QRect>

#include <gtest/gtest.h>

#include <vector>

namespace {

using tintovar::platform::dialogUnitsToPixels;
using tintovar::platform::mulDiv;

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    };
    // Each expected value is a times b divided by c, rounded with halves going away from zero; for
    // example, 7 × 6 ÷ 4 is 10.5, which gives 11.
    const std::vector<Case> cases{
        {7, 6, 4, 11},      // 10.5
        {5, 6, 4, 8},       // 7.5
        {9, 13, 8, 15},     // 14.625
        {135, 13, 8, 219},  // 219.375
        {-7, 6, 4, -11},    // -10.5
        {7, -6, 4, -11},
        {-7, -6, -4, -11},
        {0, 13, 8, 0},
        // The product overflows 32 bits; the result does not.
        {100000, 100000, 1000, 10000000},
    };
    for (const Case& item : cases)
        EXPECT_EQ(mulDiv(item.a, item.b, item.c), item.expected)
            << item.a << " * " << item.b << " / " << item.c;
}

TEST(MulDiv, GivesMinusOneForZeroDivisorOrOverflow)
{
    EXPECT_EQ(mulDiv(5, 3, 0), -1);
    // 2000000000 × 4 = 8000000000 does not fit in an int, so the result is -1.
    EXPECT_EQ(mulDiv(2000000000, 4, 1), -1);
}

// With the classic base units of 6 by 13 pixels.
TEST(DialogUnitsToPixels, ScalesEachFigureOnItsOwn)
{
    struct Case {
        QRect units;
        QRect pixels;
    };
    // First case: 424 × 6 ÷ 4 = 636 and 12 × 13 ÷ 8 = 19.5, which rounds to 20. The width 218 and
    // height 283 are scaled separately, not taken from the scaled edges.
    const std::vector<Case> cases{
        {QRect(424, 12, 218, 283), QRect(636, 20, 327, 460)},
        {QRect(7, 7, 98, 135), QRect(11, 11, 147, 219)},
        {QRect(241, 49, 39, 9), QRect(362, 80, 59, 15)},
        {QRect(0, 0, 651, 331), QRect(0, 0, 977, 538)},
    };
    for (const Case& item : cases) {
        const QRect& units = item.units;
        EXPECT_EQ(dialogUnitsToPixels(units.x(), units.y(), units.width(), units.height(), 6, 13),
                  item.pixels)
            << units.x() << "," << units.y() << "," << units.width() << "," << units.height();
    }
}

TEST(DialogUnitsToPixels, TakesAUnitThatIsNoWholeNumberOfPixels)
{
    // A 15-pixel line: horizontal base units of 90/13 pixels.
    const tintovar::platform::DialogBaseUnits base{6 * 15, 13 * 15, 13};
    // Expected 734 is 424 × 90 ÷ (4 × 13) = 733.8 rounded; the y of 23 is 12 × 195 ÷ 104 = 22.5
    // rounded up.
    EXPECT_EQ(dialogUnitsToPixels(424, 12, 218, 283, base), QRect(734, 23, 377, 531));
}

TEST(DialogUnitsToPixels, FollowsOtherBaseUnits)
{
    // 98 × 7 ÷ 4 = 171.5 rounds to 172, and 135 × 16 ÷ 8 gives exactly 270.
    EXPECT_EQ(dialogUnitsToPixels(7, 7, 98, 135, 7, 16), QRect(12, 14, 172, 270));
}

} // namespace
