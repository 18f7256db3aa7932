#include "imaging/AdjustmentRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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
    const int value = leadingInteger(text);
    if (text.size() <= 2)
        return {text, value};
    const int clamped = std::clamp(value, minimum, maximum);
    return {QString::number(clamped), clamped};
}

} // namespace

int leadingInteger(const QString& text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range) {
        const bool negative = begin != end && *begin == '-';
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    if (error != std::errc())
        return 0;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

std::optional<AcceptedText> acceptOffsetText(const QString& text)
{
    for (int index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (!isDigit(character) && !(index == 0 && character == QLatin1Char('-')))
            return std::nullopt;
    }
    return clampLongText(text, -100, 100);
}

std::optional<AcceptedText> acceptLevelText(const QString& text)
{
    if (!std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    return clampLongText(text, 0, 255);
}

QString gammaText(int position)
{
    return QString::number(static_cast<float>(position / 10.0), 'f', 1);
}

int gammaPositionFromText(const QString& text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range)
        value = (begin != end && *begin == '-') ? 0.0 : 3.0;
    else if (error != std::errc() || std::isnan(value))
        value = 0.0;

    if (value > 3.0)
        value = 3.0;
    else if (value < 0.1)
        value = 0.1;
    return static_cast<int>(value * 10.0);
}

} // namespace tintovar::imaging
