/*
 * Checks the pure helpers behind the preset drop-down. presetBoxEntries gives "None" followed by
 * label and number for each preset. presetBoxAfterDelete works out the entries and the selection
 * after one preset is removed. Selections are row indices in the box, so row 0 is None and preset
 * n sits at row n.
 */
#include "presets/PresetBox.h"

#include <gtest/gtest.h>

namespace tintovar::presets {
namespace {

TEST(PresetBox, DisplayNameIsTheLabelASpaceAndTheNumber)
{
    EXPECT_EQ(presetDisplayName(QStringLiteral("Custom"), 3), QStringLiteral("Custom 3"));
    EXPECT_EQ(presetDisplayName(QStringLiteral("Réglage"), 10), QStringLiteral("Réglage 10"));
}

TEST(PresetBox, EntriesAreNoneThenEveryPresetInOrder)
{
    EXPECT_EQ(presetBoxEntries(QStringLiteral("Vorgabe"), 3),
              (QStringList{"None", "Vorgabe 1", "Vorgabe 2", "Vorgabe 3"}));
    EXPECT_EQ(presetBoxEntries(QStringLiteral("Custom"), 0), QStringList{"None"});
    // A negative count is treated like zero.
    EXPECT_EQ(presetBoxEntries(QStringLiteral("Custom"), -2), QStringList{"None"});
}

TEST(PresetBox, AfterDeleteTheLaterPresetsAreRenumberedAndAChosenLaterOneStaysChosen)
{
    struct Case {
        const char* description;
        int presetCount;
        int deletedIndex;
        int selectionBefore;
        int selectionAfter;
    };
    // deletedIndex counts presets from 0 while the selection counts box rows, so deleting index 1
    // removes row 2. A selection below that row moves up one (3 → 2, 4 → 3). The deleted row, a
    // row above it, None and -1 all end on row 0.
    const Case cases[] = {
        {"preset 2 of 4, None selected", 4, 1, 0, 0},
        {"preset 2 of 4, Custom 1 selected", 4, 1, 1, 0},
        {"preset 2 of 4, the deleted one selected", 4, 1, 2, 0},
        {"preset 2 of 4, Custom 3 selected becomes Custom 2", 4, 1, 3, 2},
        {"preset 2 of 4, Custom 4 selected becomes Custom 3", 4, 1, 4, 3},
        {"preset 2 of 4, nothing selected", 4, 1, -1, 0},
        {"the only preset, selected", 1, 0, 1, 0},
        {"the only preset, None selected", 1, 0, 0, 0},
        {"the last preset, selected", 4, 3, 4, 0},
        {"the last preset, the one before it selected", 4, 3, 3, 0},
        {"the first of ten, the tenth selected", 10, 0, 10, 9},
    };
    for (const Case& deletion : cases) {
        SCOPED_TRACE(deletion.description);
        const PresetBoxAfterDelete box =
            presetBoxAfterDelete(presetBoxEntries(QStringLiteral("Custom"), deletion.presetCount), deletion.deletedIndex,
                                 deletion.presetCount, QStringLiteral("Custom"), deletion.selectionBefore);
        EXPECT_EQ(box.entries, presetBoxEntries(QStringLiteral("Custom"), deletion.presetCount - 1));
        EXPECT_EQ(box.selection, deletion.selectionAfter);
    }
}

TEST(PresetBox, OnlyTheEntriesFromTheDeletedOneOnAreRebuiltWithTheLabel)
{
    // The box was filled under an older label; the entries before the deleted
    // preset keep their text, the renumbered ones take the current label.
    const QStringList before{QStringLiteral("None"), QStringLiteral("Old 1"), QStringLiteral("Old 2"),
                             QStringLiteral("Old 3"), QStringLiteral("Old 4")};
    // Index 1 is row 2. Rows 0 and 1 keep their old text, rows from 2 on are rebuilt as New 2 and
    // New 3, and the selection at row 4 moves to 3.
    const PresetBoxAfterDelete box = presetBoxAfterDelete(before, 1, 4, QStringLiteral("New"), 4);
    EXPECT_EQ(box.entries, (QStringList{QStringLiteral("None"), QStringLiteral("Old 1"), QStringLiteral("New 2"),
                                        QStringLiteral("New 3")}));
    EXPECT_EQ(box.selection, 3);
}

} // namespace
} // namespace tintovar::presets
