#include "presets/PresetValues.h"

#include "platform/ProfileFile.h"

#include <QStringView>

#include <array>

namespace tintovar::presets {

namespace {

constexpr std::array<QStringView, 5> valueKeys = {u"Brightness", u"Contrast", u"Highlight", u"Shadow",
                                                  u"Gamma"};

// A stored value is a short number; a longer text is cut like the 32-character
// buffers that the section was always copied through.
constexpr int valueTextCapacity = 32;

} // namespace

QString presetSectionName(int presetNumber)
{
    return QStringLiteral("Custom %1").arg(presetNumber);
}

bool writePresetValues(const QString& valueIniPath, int presetNumber, const PresetValueTexts& texts,
                       QString* errorText)
{
    const QString section = presetSectionName(presetNumber);
    const std::array<QString, 5> values = {texts.brightness, texts.contrast, texts.highlight, texts.shadow,
                                           QString::number(texts.gammaPosition)};
    QList<platform::ProfileEntry> entries;
    for (std::size_t index = 0; index < valueKeys.size(); ++index)
        entries.append({section, valueKeys[index].toString(), values[index]});
    return platform::writeProfileStrings(valueIniPath, entries, errorText);
}

PresetValues readPresetValues(const QString& valueIniPath, int presetNumber)
{
    const QString section = presetSectionName(presetNumber);
    const auto read = [&](QStringView key) { return platform::readProfileInt(valueIniPath, section, key, 0); };
    return {read(u"Brightness"), read(u"Contrast"), read(u"Highlight"), read(u"Shadow"), read(u"Gamma")};
}

bool renumberAfterDelete(const QString& valueIniPath, int deletedIndex, int presetCount, QString* errorText)
{
    if (deletedIndex < 0 || deletedIndex >= presetCount) {
        if (errorText != nullptr)
            *errorText = QStringLiteral("There is no preset %1 of %2 to delete from the file “%3”.")
                             .arg(QString::number(deletedIndex + 1), QString::number(presetCount),
                                  valueIniPath);
        return false;
    }
    // Every value is read from the file as it stands before any is moved, and
    // all moves land in one rewrite: a renumbering is never found half done.
    QList<platform::ProfileEntry> entries;
    for (int target = deletedIndex + 1; target <= presetCount - 1; ++target) {
        const QString source = presetSectionName(target + 1);
        const QString destination = presetSectionName(target);
        for (const QStringView key : valueKeys) {
            const QString text = platform::readProfileString(valueIniPath, source, key, QString(), valueTextCapacity);
            entries.append({destination, key.toString(), text});
        }
    }

    const QString lastSection = presetSectionName(presetCount);
    for (const QStringView key : valueKeys)
        entries.append({lastSection, key.toString(), QString()});
    return platform::writeProfileStrings(valueIniPath, entries, errorText);
}

} // namespace tintovar::presets
