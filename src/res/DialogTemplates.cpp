/*
 * Holds the fixed layout of the program's four dialogs as constant tables and hands one out by
 * dialog id. Each DialogTemplate gives a title, a font name, numbers for its layout, the table of
 * its controls and its style flags. Each ControlTemplate gives a control id, a kind, an initial
 * text, four placement numbers and optional alignment or line flags. platform::buildDialog turns a
 * template into widgets. The dialog's code then finds its controls again by control id and may
 * replace their texts.
 */
#include "res/DialogTemplates.h"

#include <QtGlobal>

#include <array>

namespace tintovar::res {

namespace {

using enum ControlKind;

// Template order matters: it is the tab order, and the order in which the
// builder stacks the controls.
constexpr std::array mainControls{
    ControlTemplate{id::AdjustedFrame, Frame, "", 424, 12, 218, 283},
    ControlTemplate{id::Scan, DefaultButton, "", 261, 311, 50, 14},
    ControlTemplate{id::Cancel, PushButton, "", 343, 311, 50, 14},
    ControlTemplate{id::OriginalFrame, Frame, "", 7, 12, 218, 283},
    ControlTemplate{id::Delete, PushButton, "", 302, 215, 43, 13},
    ControlTemplate{id::PresetGroup, GroupBox, "Custom Management", 229, 171, 191, 102},
    ControlTemplate{id::Add, PushButton, "", 302, 184, 43, 13},
    ControlTemplate{id::AdjustmentGroup, GroupBox, "Adjustment", 230, 26, 190, 115},
    ControlTemplate{id::BrightnessLabel, Label, "Brightness:", 241, 49, 39, 9, AlignLeft},
    ControlTemplate{id::ContrastLabel, Label, "Contrast:", 241, 66, 32, 9, AlignLeft},
    ControlTemplate{id::HighlightLabel, Label, "Highlight:", 241, 82, 41, 9, AlignLeft},
    ControlTemplate{id::ShadowLabel, Label, "Shadow:", 241, 100, 29, 9, AlignLeft},
    ControlTemplate{id::GammaLabel, Label, "Gamma:", 241, 117, 30, 9, AlignLeft},
    ControlTemplate{id::BrightnessSlider, Slider, "", 280, 42, 100, 15},
    ControlTemplate{id::ContrastSlider, Slider, "", 280, 58, 100, 15},
    ControlTemplate{id::HighlightSlider, Slider, "", 281, 77, 100, 15},
    ControlTemplate{id::ShadowSlider, Slider, "", 280, 90, 100, 15},
    ControlTemplate{id::GammaSlider, Slider, "", 278, 106, 100, 15},
    ControlTemplate{id::BrightnessEdit, Edit, "", 382, 45, 23, 14, AlignCentre | MultiLine},
    ControlTemplate{id::ContrastEdit, Edit, "", 382, 63, 23, 14, AlignCentre | MultiLine},
    ControlTemplate{id::HighlightEdit, Edit, "", 382, 79, 23, 14, AlignCentre},
    ControlTemplate{id::ShadowEdit, Edit, "", 382, 97, 23, 14, AlignCentre},
    ControlTemplate{id::GammaEdit, Edit, "", 382, 114, 23, 14, AlignCentre},
    ControlTemplate{id::Reset, PushButton, "", 518, 295, 42, 13},
    ControlTemplate{id::PresetChoice, ComboBox, "", 303, 246, 59, 84},
    ControlTemplate{id::PresetLabel, Label, "", 250, 248, 47, 10, AlignRight},
    ControlTemplate{id::ApplyIcc, CheckBox, "ApplyICC", 229, 281, 45, 10},
};

// Only a list box and an OK button that Enter presses; this template has no Cancel control.
constexpr std::array scannerListControls{
    ControlTemplate{id::ScannerListBox, ListBox, "", 7, 7, 98, 135},
    ControlTemplate{id::Ok, DefaultButton, "OK", 30, 153, 50, 14},
};

// OK and Cancel come before the list box, so they lead the tab order. Their texts here last only
// until CCustomHuesetList::OnInitDialog puts the language file's texts on them; that method also
// gives OK the focus. The class looks up the list box by PresetListBox to fill it and to read the
// choice.
constexpr std::array presetListControls{
    ControlTemplate{id::Ok, DefaultButton, "OK", 7, 109, 50, 14},
    ControlTemplate{id::Cancel, PushButton, "Cancel", 64, 109, 50, 14},
    ControlTemplate{id::PresetListBox, ListBox, "", 7, 7, 108, 101},
};

// A single centred label and no buttons.
constexpr std::array warmUpControls{
    ControlTemplate{id::WarmUpText, Label, "Warming Up", 22, 23, 138, 11, AlignCentre},
};

// The scanner list has no system menu, hence no close box; Escape still ends it.
constexpr std::array templates{
    DialogTemplate{dialog::Main, "Scanner", "Microsoft Sans Serif", 8, 651, 331, mainControls,
                   SystemMenu | MinimizeBox | MaximizeBox},
    DialogTemplate{dialog::ScannerList, "Select Scanner", "Microsoft Sans Serif", 8, 112, 174,
                   scannerListControls, DialogStyleNone},
    DialogTemplate{dialog::PresetList, "List", "MS Shell Dlg", 8, 122, 130, presetListControls,
                   SystemMenu},
    DialogTemplate{dialog::WarmUp, "WarmUP", "MS Shell Dlg", 8, 181, 74, warmUpControls, SystemMenu},
};

} // namespace

// Searches the templates in table order and returns a reference into the static table, so the
// reference stays valid for the whole run. An id that matches none ends the program through
// qFatal, which does not return, so nothing needs to follow the loop.
const DialogTemplate& dialogTemplate(int id)
{
    for (const DialogTemplate& candidate : templates) {
        if (candidate.id == id)
            return candidate;
    }
    // Template ids are fixed in the code, so an unknown one can only be a typo.
    qFatal("no dialog template %d", id);
}

} // namespace tintovar::res
