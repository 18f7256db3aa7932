#pragma once

#include <QString>

// The five control values of each preset, kept in section "Custom N" of the
// values file. Sections of other kinds in that file ("SaveCustom") are never
// touched here.
namespace tintovar::presets {

QString presetSectionName(int presetNumber);

// What Add stores: the four edit box texts as the user sees them, and the
// gamma slider position (tenths of the gamma value).
struct PresetValueTexts {
    QString brightness;
    QString contrast;
    QString highlight;
    QString shadow;
    int gammaPosition = 10;
};

// What Select loads; a missing key reads as 0.
struct PresetValues {
    int brightness = 0;
    int contrast = 0;
    int highlight = 0;
    int shadow = 0;
    int gammaPosition = 0;

    friend bool operator==(const PresetValues&, const PresetValues&) = default;
};

// Writes the five keys of section `presetNumber` in the order Brightness,
// Contrast, Highlight, Shadow, Gamma, all in one rewrite of the file. On
// failure the file is left as it was and errorText names it and the reason.
bool writePresetValues(const QString& valueIniPath, int presetNumber, const PresetValueTexts& texts,
                       QString* errorText = nullptr);

PresetValues readPresetValues(const QString& valueIniPath, int presetNumber);

// Closes the gap that deleting preset deletedIndex + 1 (deletedIndex 0-based)
// of presetCount leaves: each later section moves down by one, key by key and
// with its text unchanged (a missing key moves down as empty), and the keys of
// the last section are emptied. The last section itself stays in the file.
// The whole renumbering is one rewrite of the file: it is found done or not
// begun, never half done.
bool renumberAfterDelete(const QString& valueIniPath, int deletedIndex, int presetCount,
                         QString* errorText = nullptr);

} // namespace tintovar::presets
