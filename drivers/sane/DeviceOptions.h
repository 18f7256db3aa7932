#pragma once

#include "SaneDevice.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// Setting and reading device options by name, whatever type the device gives
// them: numbers as INT or FIXED, flags as BOOL, choices as STRING.
namespace tintovar::sane_driver {

// The option when the device has it and it is active now.
std::optional<OptionHandle> activeOption(const SaneDevice& device, std::string_view name);

// The allowed value of a number option nearest to `value` (in the option's
// own unit: dpi, mm, pixels), as the raw word the option takes.
SANE_Word nearestAllowedWord(const SANE_Option_Descriptor& descriptor, double value);

// An INT or FIXED word in the option's unit.
double wordValue(const SANE_Option_Descriptor& descriptor, SANE_Word word);

// The largest value a number option allows; nothing without a range.
std::optional<double> largestValue(const SANE_Option_Descriptor& descriptor);

// The choices of a STRING option with a list; empty otherwise.
QStringList textChoices(const SANE_Option_Descriptor& descriptor);

// Sets a number option to the allowed value nearest to `value` and gives back
// the value the device took.
struct NumberResult {
    SANE_Status status = SANE_STATUS_GOOD;
    double value = 0.0;
};
NumberResult setNearestNumber(SaneDevice& device, const OptionHandle& option, double value);

// Sets an option from its text form: "yes"/"no", "true"/"false", "on"/"off" or
// "1"/"0" for BOOL; decimal numbers for INT and FIXED, comma-separated for an
// array (one number fills it); the text for STRING, matched to the option's
// choices without regard to case. A text the type cannot take gives
// SANE_STATUS_INVAL without touching the device.
SANE_Status setOptionFromText(SaneDevice& device, const OptionHandle& option, const QString& text);

// The option's value as text, for the log: numbers and flags as above.
QString optionText(const SaneDevice& device, const OptionHandle& option);

// A BOOL option's value; nothing when the device lacks it, it is inactive,
// not readable or not a BOOL, or the read fails (`status` tells).
std::optional<bool> readFlag(const SaneDevice& device, std::string_view name, SANE_Status& status);

} // namespace tintovar::sane_driver
