#pragma once

#include <QString>

// The settings files in a scanner's folder: the language choice in
// "scanner.ini", the colour-matching switch in "hueset.ini" and the values the
// last run closed with in "TintovarValue.ini".
namespace tintovar::app {

QString huesetIniPath(const QString& scannerFolder);
QString valueIniPath(const QString& scannerFolder);

// Section "LANGUAGE", key "LANGUAGE"; empty when missing.
QString readLanguageName(const QString& scannerIniFile);

// Section "Custom", key "ApplyICC"; 1 (checked) when missing.
bool readApplyIcc(const QString& huesetIniFile);

// The slider positions and scan count kept in section "SaveCustom".
struct SavedValues {
    int scanTimes = 0;
    int brightness = 0;
    int contrast = 0;
    int highlight = 255;
    int shadow = 0;
    int gamma = 10;  // tenths: 10 is gamma 1.0
};

// Reads the six keys; each missing one reads as 0.
SavedValues readSavedValues(const QString& valueIniFile);

// Writes the six keys in their fixed order, in one rewrite of the file, so a
// run that stops at any instant leaves all six old or all six new; false when
// the file could not be written, with the reason in errorText.
bool writeSavedValues(const QString& valueIniFile, const SavedValues& values,
                      QString* errorText = nullptr);

} // namespace tintovar::app
