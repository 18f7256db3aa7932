/*
 * Translates between values in an option's own unit or text form and the words or strings a SANE
 * device takes, then writes or reads them through SaneDevice. A number passes through toWord,
 * which scales FIXED values and clamps to the word's limits. It is then snapped to the option's
 * range grid or word list by nearestAllowedWord. Text is parsed according to the descriptor's type
 * before any device call, so text the type cannot take never reaches the device. After a write,
 * setNearestNumber looks the option up again by index before reading back the value the device
 * kept.
 */
#include "DeviceOptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tintovar::sane_driver {

namespace {

bool isNumber(const SANE_Option_Descriptor& descriptor)
{
    return descriptor.type == SANE_TYPE_INT || descriptor.type == SANE_TYPE_FIXED;
}

SANE_Word toWord(const SANE_Option_Descriptor& descriptor, double value)
{
    // A FIXED word holds the value times 2^SANE_FIXED_SCALE_SHIFT, so 25.4 mm becomes round(25.4 ×
    // 65536) = 1664614. Clamping before the cast keeps a huge double from overflowing the integer
    // conversion.
    const double raw = descriptor.type == SANE_TYPE_FIXED ? value * (1 << SANE_FIXED_SCALE_SHIFT) : value;
    const double limited = std::clamp(std::round(raw), double(std::numeric_limits<SANE_Word>::min()),
                                      double(std::numeric_limits<SANE_Word>::max()));
    return static_cast<SANE_Word>(limited);
}

// The word of [minimum, maximum] in steps of `quant` from the minimum nearest
// to `word`; quant 0 means any word.
SANE_Word nearestInRange(const SANE_Range& range, SANE_Word word)
{
    // The word is clamped first, so a value outside the range lands on the nearer end before
    // snapping.
    const double limited = std::clamp<double>(word, range.min, range.max);
    if (range.quant <= 0)
        return static_cast<SANE_Word>(limited);
    // Example with min 75, max 600, quant 50 and word 612: it clamps to 600, steps = round(525 /
    // 50) = 11, and snapped = 625. That is past the maximum, so it drops to 575.
    const double steps = std::round((limited - range.min) / range.quant);
    double snapped = range.min + steps * range.quant;
    // Rounding up may step past a maximum that is not on the grid.
    if (snapped > range.max)
        snapped -= range.quant;
    return static_cast<SANE_Word>(snapped);
}

SANE_Word nearestInList(const SANE_Word* list, SANE_Word word)
{
    // The first word of the list is the number of words that follow.
    const SANE_Word count = list[0];
    SANE_Word nearest = word;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (SANE_Word index = 1; index <= count; ++index) {
        const double distance = std::abs(double(list[index]) - double(word));
        if (distance < nearestDistance) {
            nearest = list[index];
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::optional<SANE_Word> parseFlag(const QString& text)
{
    // Trimmed and lower-cased, so " ON " counts as true. Any other word gives nothing rather than
    // a guess.
    const QString word = text.trimmed().toLower();
    if (word == u"yes" || word == u"true" || word == u"on" || word == u"1")
        return SANE_TRUE;
    if (word == u"no" || word == u"false" || word == u"off" || word == u"0")
        return SANE_FALSE;
    return std::nullopt;
}

std::optional<std::vector<SANE_Word>> parseNumbers(const SANE_Option_Descriptor& descriptor, const QString& text)
{
    std::vector<SANE_Word> words;
    // Empty pieces are skipped, so "300,,300," gives two numbers, but a piece of spaces fails to
    // parse. One bad piece rejects the whole text, and text with no numbers at all gives nothing.
    for (const QString& entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const double value = entry.trimmed().toDouble(&isNumber);
        if (!isNumber)
            return std::nullopt;
        words.push_back(toWord(descriptor, value));
    }
    if (words.empty())
        return std::nullopt;
    return words;
}

// A choice of the option's list spelled as the device spells it; the text as
// given when the option has no list.
std::optional<QByteArray> matchChoice(const SANE_Option_Descriptor& descriptor, const QString& text)
{
    const QStringList choices = textChoices(descriptor);
    if (choices.isEmpty())
        return text.toUtf8();
    for (const QString& choice : choices) {
        // Only the given text is trimmed, and the device's own spelling is what gets returned.
        if (choice.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return choice.toUtf8();
    }
    return std::nullopt;
}

} // namespace

std::optional<OptionHandle> activeOption(const SaneDevice& device, std::string_view name)
{
    const std::optional<OptionHandle> option = device.findOption(name);
    if (!option || !option->isActive())
        return std::nullopt;
    return option;
}

SANE_Word nearestAllowedWord(const SANE_Option_Descriptor& descriptor, double value)
{
    const SANE_Word word = toWord(descriptor, value);
    // Any other constraint, such as none, leaves the scaled and clamped word as it is.
    switch (descriptor.constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        return nearestInRange(*descriptor.constraint.range, word);
    case SANE_CONSTRAINT_WORD_LIST:
        return nearestInList(descriptor.constraint.word_list, word);
    default:
        return word;
    }
}

double wordValue(const SANE_Option_Descriptor& descriptor, SANE_Word word)
{
    return descriptor.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

std::optional<double> largestValue(const SANE_Option_Descriptor& descriptor)
{
    if (!isNumber(descriptor))
        return std::nullopt;
    if (descriptor.constraint_type == SANE_CONSTRAINT_RANGE)
        return wordValue(descriptor, descriptor.constraint.range->max);
    if (descriptor.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = descriptor.constraint.word_list;
        // An empty word list has no largest value, and max_element over it would read past the
        // list.
        if (list[0] < 1)
            return std::nullopt;
        return wordValue(descriptor, *std::max_element(list + 1, list + 1 + list[0]));
    }
    return std::nullopt;
}

QStringList textChoices(const SANE_Option_Descriptor& descriptor)
{
    QStringList choices;
    // A string list ends at a null entry. Non-STRING options and options without a list give an
    // empty list, which matchChoice treats as free text.
    if (descriptor.type != SANE_TYPE_STRING || descriptor.constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return choices;
    for (const SANE_String_Const* entry = descriptor.constraint.string_list; *entry != nullptr; ++entry)
        choices.append(QString::fromUtf8(*entry));
    return choices;
}

NumberResult setNearestNumber(SaneDevice& device, const OptionHandle& option, double value)
{
    if (!isNumber(*option.descriptor))
        return {SANE_STATUS_INVAL, 0.0};
    // Copied because the descriptor pointer may no longer be valid once writeWords has set the
    // option.
    const SANE_Option_Descriptor descriptor = *option.descriptor;
    const SANE_Word word = nearestAllowedWord(descriptor, value);
    const SANE_Status status = device.writeWords(option, {word});
    if (status != SANE_STATUS_GOOD)
        return {status, 0.0};

    // The device may have rounded the value again; read back what it took.
    std::vector<SANE_Word> taken;
    // If the lookup or the read fails, the write still succeeded, so the word that was sent is
    // reported. front() is safe because readWords sizes the vector to wordCount, which is at least
    // 1.
    const std::optional<OptionHandle> current = device.option(option.index);
    if (!current || device.readWords(*current, taken) != SANE_STATUS_GOOD)
        return {SANE_STATUS_GOOD, wordValue(descriptor, word)};
    return {SANE_STATUS_GOOD, wordValue(descriptor, taken.front())};
}

SANE_Status setOptionFromText(SaneDevice& device, const OptionHandle& option, const QString& text)
{
    const SANE_Option_Descriptor& descriptor = *option.descriptor;
    switch (descriptor.type) {
    case SANE_TYPE_BOOL: {
        const std::optional<SANE_Word> flag = parseFlag(text);
        if (!flag)
            return SANE_STATUS_INVAL;
        // One word is enough; writeWords repeats it across a BOOL array.
        return device.writeWords(option, {*flag});
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        const std::optional<std::vector<SANE_Word>> words = parseNumbers(descriptor, text);
        if (!words)
            return SANE_STATUS_INVAL;
        return device.writeWords(option, *words);
    }
    case SANE_TYPE_STRING: {
        const std::optional<QByteArray> choice = matchChoice(descriptor, text);
        if (!choice)
            return SANE_STATUS_INVAL;
        return device.writeText(option, *choice);
    }
    default:
        // Buttons and groups hold no value.
        return SANE_STATUS_INVAL;
    }
}

QString optionText(const SaneDevice& device, const OptionHandle& option)
{
    const SANE_Option_Descriptor& descriptor = *option.descriptor;
    if (descriptor.type == SANE_TYPE_STRING) {
        QByteArray text;
        device.readText(option, text);
        return QString::fromUtf8(text);
    }
    // Buttons and groups have no value to show, so they give empty text.
    if (descriptor.type != SANE_TYPE_BOOL && !isNumber(descriptor))
        return QString();

    std::vector<SANE_Word> words;
    if (device.readWords(option, words) != SANE_STATUS_GOOD)
        return QString();
    QStringList values;
    // Array elements are joined with commas, for example FIXED 1.5 and 2 give "1.5,2".
    // setOptionFromText accepts the same form.
    for (const SANE_Word word : words) {
        if (descriptor.type == SANE_TYPE_BOOL)
            values.append(word != SANE_FALSE ? QStringLiteral("yes") : QStringLiteral("no"));
        else
            values.append(QString::number(wordValue(descriptor, word)));
    }
    return values.join(QLatin1Char(','));
}

std::optional<bool> readFlag(const SaneDevice& device, std::string_view name, SANE_Status& status)
{
    // Reset first, so that no value with a good status means the option is missing, inactive,
    // unreadable or not a BOOL. A bad status means the read itself failed.
    status = SANE_STATUS_GOOD;
    const std::optional<OptionHandle> option = activeOption(device, name);
    if (!option || option->descriptor->type != SANE_TYPE_BOOL || !option->isReadable())
        return std::nullopt;
    std::vector<SANE_Word> words;
    status = device.readWords(*option, words);
    if (status != SANE_STATUS_GOOD)
        return std::nullopt;
    return words.front() != SANE_FALSE;
}

} // namespace tintovar::sane_driver
