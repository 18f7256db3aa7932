/*
 * Works out the main dialog's preset box entries and the texts around them as plain strings.
 * presetBoxEntries and presetBoxAfterDelete both name presets through presetDisplayName, so the
 * names shown after a delete match a fresh list.
 */
#include "presets/PresetBox.h"

#include "res/StringTable.h"

namespace tintovar::presets {

QString presetDisplayName(const QString& presetLabel, int presetNumber)
{
    // One substitution pass: a label may itself hold "%1" or "%d".
    return QString::asprintf("%s %d", presetLabel.toUtf8().constData(), presetNumber);
}

QStringList presetBoxEntries(const QString& presetLabel, int presetCount)
{
    QStringList entries{QString::fromUtf8(res::text::NoPreset)};
    for (int presetNumber = 1; presetNumber <= presetCount; ++presetNumber)
        entries << presetDisplayName(presetLabel, presetNumber);
    return entries;
}

QString addConfirmationText(const QString& presetLabel, int presetNumber)
{
    return QString::asprintf(res::text::AddConfirmation, presetLabel.toUtf8().constData(), presetNumber);
}

PresetBoxAfterDelete presetBoxAfterDelete(QStringList entries, int deletedIndex, int presetCount,
                                          const QString& presetLabel, int selection)
{
    // With four presets and preset 2 deleted (deletedIndex 1), index 2 is removed three times,
    // leaving "None" and preset 1; the next loop then appends names 2 and 3.
    const qsizetype firstRemoved = deletedIndex + 1;
    // Like deleting a combo box entry: an index past the end removes nothing.
    for (int removal = 0; removal < presetCount - deletedIndex && firstRemoved < entries.size(); ++removal)
        entries.removeAt(firstRemoved);
    for (int presetNumber = deletedIndex + 1; presetNumber <= presetCount - 1; ++presetNumber)
        entries.append(presetDisplayName(presetLabel, presetNumber));

    // In that example, a selection of 4 becomes 3, while a selection of 2 (the deleted preset) or
    // of 1 becomes 0, which is "None".
    const int newSelection = selection > deletedIndex + 1 ? selection - 1 : 0;
    return {entries, newSelection};
}

} // namespace tintovar::presets
