#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Every visible text can be replaced from the language files that come with a
// scanner's driver package. The program carries only the English defaults.
namespace tintovar::i18n {

// Capacities in characters, counting the terminator the original buffers had,
// so a text keeps at most capacity - 1 characters.
// The main dialog's caption and labels, and the preset label.
inline constexpr int labelCapacity = 32;
// Button captions, the list dialogs' texts and the error texts.
inline constexpr int textCapacity = 256;

inline constexpr QStringView scannerIniFileName = u"scanner.ini";
inline constexpr QStringView vizudIniFileName = u"VIZUD.INI";
inline constexpr QStringView grabwellLanguageFileName = u"Grabwell_lng.ini";

// The scanner selection texts sit in this fixed section, not in the section
// named by the scanner's language.
inline constexpr QStringView grabwellLanguageSection = u"Language";

// Paths of the language files in `folder`, with exactly one "/" between the
// folder and the file name whether or not the folder ends in one.
QString scannerIniPath(const QString& folder);
QString vizudIniPath(const QString& folder);
QString grabwellLanguagePath(const QString& folder);

// The text of `key` in `section` of the profile file `file`, cut to
// capacity - 1 characters. A missing file, section or key gives `defaultText`;
// a key present with an empty value gives the empty text. The file name is
// matched without regard to case.
QString lookupText(const QString& file, QStringView section, QStringView key,
                   const QString& defaultText, int capacity);

// The part of `text` before the first `separator`; all of it when there is none.
QString cutAtFirst(QStringView text, QChar separator);

// The part of `text` before its first "." followed by ":", so a button-style
// "Browse..." reads as the label "Browse:".
QString cutAtDotAndAddColon(QStringView text);

} // namespace tintovar::i18n
