#pragma once

#include <QString>

#include <optional>

// What the five adjustment boxes accept. Each box holds a number the user
// types; these rules decide which text stands and which slider position it
// means. They know nothing of widgets, so the dialog's handlers stay short.
namespace tintovar::imaging {

// The text a box keeps and the slider position it stands for.
struct AcceptedText {
    QString text;
    int position;
};

// How much of a box's text its rule reads; the rest is not looked at.
inline constexpr int offsetTextLength = 199;
inline constexpr int levelTextLength = 255;

// Brightness and contrast: digits, with one minus sign allowed in front.
// Texts longer than two characters are clamped to -100..100 and rewritten;
// shorter ones stand as typed ("-" and "" mean 0). Empty when a character
// breaks the rule.
std::optional<AcceptedText> acceptOffsetText(const QString& text);

// Highlight and shadow: digits only; texts longer than two characters are
// clamped to 0..255 and rewritten ("007" becomes "7", "300" becomes "255").
std::optional<AcceptedText> acceptLevelText(const QString& text);

// The gamma box holds at most this many characters.
inline constexpr int gammaTextLength = 3;

// The gamma box's text for a slider position in tenths: "1.0", "2.5".
QString gammaText(int position);

// The leading number of `text` as C's wide-string-to-double conversion reads
// it in the "C" locale: white space skipped, an optional sign, a decimal
// number with an optional exponent, a hexadecimal one after "0x", or inf. 0.0
// when there is none, and for "nan".
double leadingReal(const QString& text);

// The slider position the gamma box's text means when the box loses the
// focus: its leading number, clamped to 0.1..3.0, in tenths.
int gammaPositionFromText(const QString& text);

// The leading signed decimal number of `text`, saturated to the int range;
// 0 when there is none.
int leadingInteger(const QString& text);

} // namespace tintovar::imaging
