/*
 * Tests the rules of the adjustment boxes. acceptOffsetText and acceptLevelText either refuse
 * typed text or return the text to keep, with its slider position. The offset and level cases stay
 * within -100..100 and 0..255, and leading zeros are dropped. gammaText and gammaPositionFromText
 * convert between slider positions 1..30 and text with one decimal. leadingInteger reads the
 * integer at the start of a string, saturating at the int limits. The checks are table-driven,
 * each table row naming the typed text and the expected outcome.
 */
#include "imaging/AdjustmentRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace tintovar::imaging {
namespace {

// Typed text, whether the box accepts it, and the kept text and position expected when it does.
struct TextCase {
    const char* typed;
    bool accepted;
    const char* kept;
    int position;
};

// Lets gtest name each case by its typed text instead of dumping the struct's bytes.
void PrintTo(const TextCase& textCase, std::ostream* out)
{
    *out << '"' << textCase.typed << '"';
}

class OffsetBox : public testing::TestWithParam<TextCase> {};

TEST_P(OffsetBox, KeepsOnlyWhatTheRuleAllows)
{
    const auto accepted = acceptOffsetText(QString::fromLatin1(GetParam().typed));
    // ASSERT rather than EXPECT, so a wrong refusal ends the case before the empty optional is
    // dereferenced.
    ASSERT_EQ(accepted.has_value(), GetParam().accepted);
    if (!accepted)
        return;
    EXPECT_EQ(accepted->text, GetParam().kept);
    EXPECT_EQ(accepted->position, GetParam().position);
}

// A lone minus sign and empty text are accepted with position 0, so a number can be typed one
// character at a time. "-0" keeps its sign, "007" loses its zeros, and 14 nines clamp to 100. The
// minus is allowed only in front, and plus signs, spaces and letters are refused.
INSTANTIATE_TEST_SUITE_P(Texts, OffsetBox,
                         testing::Values(TextCase{"150", true, "100", 100},
                                         TextCase{"-150", true, "-100", -100},
                                         TextCase{"-5", true, "-5", -5},
                                         TextCase{"99", true, "99", 99},
                                         TextCase{"-", true, "-", 0},
                                         TextCase{"", true, "", 0},
                                         TextCase{"007", true, "7", 7},
                                         TextCase{"-0", true, "-0", 0},
                                         TextCase{"99999999999999", true, "100", 100},
                                         TextCase{"-99999999999999", true, "-100", -100},
                                         TextCase{"--5", false, "", 0},
                                         TextCase{"5-", false, "", 0},
                                         TextCase{"1a", false, "", 0},
                                         TextCase{" 5", false, "", 0},
                                         TextCase{"+5", false, "", 0}));

class LevelBox : public testing::TestWithParam<TextCase> {};

TEST_P(LevelBox, KeepsOnlyWhatTheRuleAllows)
{
    const auto accepted = acceptLevelText(QString::fromLatin1(GetParam().typed));
    ASSERT_EQ(accepted.has_value(), GetParam().accepted);
    if (!accepted)
        return;
    EXPECT_EQ(accepted->text, GetParam().kept);
    EXPECT_EQ(accepted->position, GetParam().position);
}

// Levels take no sign at all. 4294967296 (2^32) gives 255, not 0, so the reading does not wrap at
// 32 bits.
INSTANTIATE_TEST_SUITE_P(Texts, LevelBox,
                         testing::Values(TextCase{"007", true, "7", 7},
                                         TextCase{"300", true, "255", 255},
                                         TextCase{"255", true, "255", 255},
                                         TextCase{"12", true, "12", 12},
                                         TextCase{"", true, "", 0},
                                         TextCase{"4294967296", true, "255", 255},
                                         TextCase{"12a", false, "", 0},
                                         TextCase{"-1", false, "", 0}));

TEST(GammaBox, ShowsThePositionAsThreeCharacters)
{
    // The position counts tenths: 25 shows as "2.5" and 1 as "0.1".
    EXPECT_EQ(gammaText(10), "1.0");
    EXPECT_EQ(gammaText(25), "2.5");
    EXPECT_EQ(gammaText(1), "0.1");
    EXPECT_EQ(gammaText(30), "3.0");
    // Every position from 1 to 30 gives text of the same length, gammaTextLength.
    for (int position = 1; position <= 30; ++position)
        EXPECT_EQ(gammaText(position).size(), gammaTextLength) << position;
}

TEST(GammaBox, EveryOneDecimalValueSetsExactlyItsOwnPosition)
{
    // Builds position/10 "." position%10, for example 7 gives "0.7", and expects the same position
    // back.
    for (int position = 1; position <= 30; ++position)
        EXPECT_EQ(gammaPositionFromText(QStringLiteral("%1.%2").arg(position / 10).arg(position % 10)),
                  position);
}

struct GammaCase {
    const char* typed;
    int position;
};

class GammaFocusLoss : public testing::TestWithParam<GammaCase> {};

TEST_P(GammaFocusLoss, ClampsToTheSliderRange)
{
    EXPECT_EQ(gammaPositionFromText(QString::fromLatin1(GetParam().typed)), GetParam().position)
        << GetParam().typed;
}

// The text is read as a floating number and clamped to 1..30 tenths. Figures past the tenths are
// dropped: ".15" gives 1.5 tenths and so 1, and "2e-1" gives 2. Leading white space is skipped and
// reading stops at the first character that does not fit, so "2,5" reads as 2 and gives 20. "nan"
// gives the lowest position and "inf" the highest.
INSTANTIATE_TEST_SUITE_P(Texts, GammaFocusLoss,
                         testing::Values(GammaCase{"0", 1}, GammaCase{"-1", 1}, GammaCase{"abc", 1},
                                         GammaCase{"", 1}, GammaCase{"10", 30},
                                         GammaCase{"3.5", 30}, GammaCase{".5", 5},
                                         GammaCase{".15", 1}, GammaCase{" 2.5 ", 25},
                                         GammaCase{"1.", 10}, GammaCase{"2.5x", 25},
                                         GammaCase{"1e1", 30}, GammaCase{"1e999", 30},
                                         GammaCase{"nan", 1}, GammaCase{"inf", 30},
                                         GammaCase{"+1.5", 15},
                                         // Read as C's conversion reads them.
                                         GammaCase{"0x2", 20}, GammaCase{"0X1p0", 10},
                                         GammaCase{"0x", 1}, GammaCase{"2e-1", 2},
                                         GammaCase{"1e-999", 1}, GammaCase{"-inf", 1},
                                         GammaCase{"\t\n2.0", 20}, GammaCase{"2,5", 20}));

TEST(BoxRules, ReadOnlyTheStartOfAVeryLongText)
{
    // A paste far longer than a box's rule reads: what lies past that is not
    // looked at, and the number saturates before it is clamped.
    const QString digits(100000, QLatin1Char('9'));
    // A paste of 100,000 nines ending in x is accepted as 100, so the x lies past the part that is
    // read.
    const std::optional<AcceptedText> offset = acceptOffsetText(digits + QLatin1Char('x'));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->text, "100");
    EXPECT_EQ(offset->position, 100);
    // A text exactly offsetTextLength characters long, with x as its last character, is refused,
    // so the whole of that length is read.
    EXPECT_FALSE(acceptOffsetText(QString(offsetTextLength - 1, QLatin1Char('1')) + QLatin1Char('x')));

    const std::optional<AcceptedText> level = acceptLevelText(QLatin1Char('-') + digits);
    EXPECT_FALSE(level) << "a minus sign is no digit";
    // Here the minus lies past the read part, so the text is accepted and clamped to 255.
    const std::optional<AcceptedText> longLevel = acceptLevelText(digits + QLatin1Char('-'));
    ASSERT_TRUE(longLevel);
    EXPECT_EQ(longLevel->text, "255");
}

TEST(LeadingInteger, SaturatesAndStopsAtTheFirstNonDigit)
{
    // Reading stops at the first non-digit, a string without leading digits gives 0, and values
    // past the int range stop at its limit instead of overflowing.
    EXPECT_EQ(leadingInteger("12abc"), 12);
    EXPECT_EQ(leadingInteger("-35"), -35);
    EXPECT_EQ(leadingInteger("abc"), 0);
    EXPECT_EQ(leadingInteger("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(leadingInteger("-99999999999999999999"), std::numeric_limits<int>::min());
}

} // namespace
} // namespace tintovar::imaging
