/*
 * Checks what is typed into the adjustment boxes and turns it into slider positions. The offset
 * and level rules cut the text to their length and check its characters; clampLongText then parses
 * it with leadingInteger and rewrites texts longer than two characters. Gamma goes from text to
 * position through leadingReal and gammaPositionFromText, and back through gammaText.
 */
#include "imaging/AdjustmentRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include <locale.h>
#include <wchar.h>

namespace tintovar::imaging {

namespace {

bool isDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

// One- and two-character texts cannot leave the range, so only longer ones
// are clamped and rewritten.
AcceptedText clampLongText(const QString& text, int minimum, int maximum)
{
    // The text is parsed before its length is tested, so short texts still report a value: "-"
    // gives 0 and "-5" gives -5.
    const int value = leadingInteger(text);
    if (text.size() <= 2)
        return {text, value};
    // For example, an offset text of "-250" becomes "-100", and a level text of "007" becomes "7".
    const int clamped = std::clamp(value, minimum, maximum);
    return {QString::number(clamped), clamped};
}

} // namespace

int leadingInteger(const QString& text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars accepts no leading '+', so it is skipped here: "+12" gives 12.
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // On overflow from_chars leaves the value untouched, so the sign alone decides the saturation:
    // "-99999999999999999999" gives INT_MIN.
    if (error == std::errc::result_out_of_range) {
        const bool negative = begin != end && *begin == '-';
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    // Text with no leading digits, such as "abc" or "-", gives 0. Because stop is never checked,
    // text after the digits is ignored: "12ab" gives 12.
    if (error != std::errc())
        return 0;
    // A value that fits in long long but not in int is saturated here: "3000000000" gives
    // 2147483647.
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

std::optional<AcceptedText> acceptOffsetText(const QString& typed)
{
    const QString text = typed.left(offsetTextLength);
    for (int index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        // The minus sign is allowed only at the first position, so "1-2" is refused.
        if (!isDigit(character) && !(index == 0 && character == QLatin1Char('-')))
            return std::nullopt;
    }
    return clampLongText(text, -100, 100);
}

std::optional<AcceptedText> acceptLevelText(const QString& typed)
{
    const QString text = typed.left(levelTextLength);
    if (!std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    return clampLongText(text, 0, 255);
}

QString gammaText(int position)
{
    // Position 25 gives 2.5, which prints as "2.5".
    return QString::number(static_cast<float>(position / 10.0), 'f', 1);
}

double leadingReal(const QString& text)
{
    // The conversion the box has always used, in the "C" locale whatever the
    // user's: a hexadecimal number ("0x2"), an exponent ("2e-1") and "inf"
    // count, and leading white space is skipped.
    const std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)> cLocale(
        newlocale(LC_NUMERIC_MASK, "C", locale_t{}), &freelocale);
    // If the "C" locale cannot be made, the result is 0.0 rather than a value read in the user's
    // locale.
    if (!cLocale)
        return 0.0;
    const std::wstring wide = text.toStdWString();
    const double value = wcstod_l(wide.c_str(), nullptr, cLocale.get());
    // wcstod_l reads "nan" as NaN, which is turned into 0.0 here.
    return std::isnan(value) ? 0.0 : value;
}

int gammaPositionFromText(const QString& text)
{
    double value = leadingReal(text.trimmed());
    if (value > 3.0)
        value = 3.0;
    else if (value < 0.1)
        value = 0.1;
    // The cast truncates: "0.05" is clamped to 0.1 and gives 1, "2.55" gives 25, and "inf" is
    // clamped to 3.0 and gives 30.
    return static_cast<int>(value * 10.0);
}

} // namespace tintovar::imaging
