#pragma once

#include <QString>
#include <QStringList>

// The entries of the main dialog's preset box, worked out without the box:
// entry 0 is "None", entry n the display name of preset n.
namespace tintovar::presets {

// "label n", as the user sees preset n.
QString presetDisplayName(const QString& presetLabel, int presetNumber);

// The entries of a box for `presetCount` presets: "None", then the display
// name of each preset in order; only "None" for a count of 0 or less.
QStringList presetBoxEntries(const QString& presetLabel, int presetCount);

// The question Add asks before it stores preset `presetNumber`.
QString addConfirmationText(const QString& presetLabel, int presetNumber);

struct PresetBoxAfterDelete {
    QStringList entries;
    int selection = 0;
};

// The box after preset deletedIndex + 1 (deletedIndex 0-based) of presetCount
// is deleted, given its entries and selection before. The entries from
// deletedIndex + 1 on are taken out and the names of the presets that remain
// after the deleted one are added again, so they follow the new numbering. A
// selected later preset stays selected under its new number; otherwise (also
// when the deleted preset itself was selected) "None" is selected.
PresetBoxAfterDelete presetBoxAfterDelete(QStringList entries, int deletedIndex, int presetCount,
                                          const QString& presetLabel, int selection);

} // namespace tintovar::presets
