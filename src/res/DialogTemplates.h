#pragma once

#include <span>

// The dialog templates as data: every control with its id, text, position and
// size in dialog units. DialogBuilder turns a template into widgets.
namespace tintovar::res {

enum class ControlKind {
    Frame,          // black frame with border (picture frames)
    Label,          // static text
    PushButton,
    DefaultButton,  // default push button
    GroupBox,
    CheckBox,       // automatic check box
    Slider,         // horizontal, ticks above
    Edit,
    ComboBox,       // drop-down list
    ListBox,
};

enum ControlStyle : unsigned {
    StyleNone = 0,
    AlignLeft = 1u << 0,
    AlignCentre = 1u << 1,
    AlignRight = 1u << 2,
    MultiLine = 1u << 3,
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8; empty when the template gives none
    int x, y, width, height;  // dialog units
    unsigned style = StyleNone;
};

// What the window frame offers besides its caption bar.
enum DialogStyle : unsigned {
    DialogStyleNone = 0,
    SystemMenu = 1u << 0,  // the close box
    MinimizeBox = 1u << 1,
    MaximizeBox = 1u << 2,
};

struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontFamily;
    int pointSize;
    int width, height;  // dialog units
    std::span<const ControlTemplate> controls;
    unsigned style = DialogStyleNone;
};

// Templates 129 (main dialog), 135 (scanner list), 144 (preset list) and 1063
// (warm-up notice). Any other id is a programming error.
const DialogTemplate& dialogTemplate(int id);

// Control ids the code names.
namespace id {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Scan = 1002;
inline constexpr int OriginalFrame = 1009;
inline constexpr int AdjustedFrame = 1010;
inline constexpr int PresetChoice = 1012;
inline constexpr int ScannerListBox = 1016;
inline constexpr int Add = 1019;
inline constexpr int BrightnessSlider = 1021;
inline constexpr int ContrastSlider = 1022;
inline constexpr int HighlightSlider = 1023;
inline constexpr int ShadowSlider = 1024;
inline constexpr int WarmUpText = 1025;
inline constexpr int GammaSlider = 1030;
inline constexpr int Delete = 1042;
inline constexpr int BrightnessEdit = 1045;
inline constexpr int ContrastEdit = 1046;
inline constexpr int HighlightEdit = 1047;
inline constexpr int ShadowEdit = 1048;
inline constexpr int GammaEdit = 1049;
inline constexpr int AdjustmentGroup = 1050;
inline constexpr int PresetListBox = 1054;
inline constexpr int Reset = 1066;
inline constexpr int BrightnessLabel = 1067;
inline constexpr int ContrastLabel = 1068;
inline constexpr int HighlightLabel = 1069;
inline constexpr int ShadowLabel = 1070;
inline constexpr int GammaLabel = 1071;
inline constexpr int PresetGroup = 1072;
inline constexpr int PresetLabel = 1074;
inline constexpr int ApplyIcc = 1075;
} // namespace id

namespace dialog {
inline constexpr int Main = 129;
inline constexpr int ScannerList = 135;
inline constexpr int PresetList = 144;
inline constexpr int WarmUp = 1063;
} // namespace dialog

} // namespace tintovar::res
