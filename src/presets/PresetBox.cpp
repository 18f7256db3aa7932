#include "presets/PresetBox.h"

namespace tintovar::presets {

QString presetDisplayName(const QString& presetLabel, int presetNumber)
{
    return QStringLiteral("%1 %2").arg(presetLabel).arg(presetNumber);
}

PresetBoxAfterDelete presetBoxAfterDelete(QStringList entries, int deletedIndex, int presetCount,
                                          const QString& presetLabel, int selection)
{
    const qsizetype firstRemoved = deletedIndex + 1;
    // Like deleting a combo box entry: an index past the end removes nothing.
    for (int removal = 0; removal < presetCount - deletedIndex && firstRemoved < entries.size(); ++removal)
        entries.removeAt(firstRemoved);
    for (int presetNumber = deletedIndex + 1; presetNumber <= presetCount - 1; ++presetNumber)
        entries.append(presetDisplayName(presetLabel, presetNumber));

    const int newSelection = selection > deletedIndex + 1 ? selection - 1 : 0;
    return {entries, newSelection};
}

} // namespace tintovar::presets
