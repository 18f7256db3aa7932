#pragma once

#include <QString>
#include <QStringView>

// Windows-style profile (INI) files, as the scanner installations ship them.
//
// Reading rules: section and key names compare without regard to case and the
// first match wins; spaces around a value and one pair of enclosing quotation
// marks are removed; a value is cut to (capacity - 1) characters; a key that is
// present with an empty value reads as empty, not as the default; a missing
// file, section or key gives the default.
//
// Files are read as UTF-8 (with or without a byte-order mark) or UTF-16 with a
// byte-order mark; a file that is not valid UTF-8 is read as Windows-1252, so a
// language file made on Windows still reads.
//
// A write replaces the value in place, or appends the key at the end of its
// section, or appends a new section at the end of the file; every other line
// stays byte for byte, and the file keeps its encoding and line ends. A new file
// is UTF-8. The file is written beside the old one and renamed over it, so a
// failed write never leaves it truncated.
//
// A path whose exact spelling does not exist is looked up without regard to
// case (see findExistingPath), so a folder copied from Windows works as it is.
namespace tintovar::platform {

QString readProfileString(const QString& path, QStringView section, QStringView key,
                          const QString& defaultValue, int capacity);

// The leading signed decimal number of the value; 0 when the value has none.
int readProfileInt(const QString& path, QStringView section, QStringView key, int defaultValue);

// Returns false when the file could not be written; errorText then says why.
bool writeProfileString(const QString& path, QStringView section, QStringView key,
                        const QString& value, QString* errorText = nullptr);

} // namespace tintovar::platform
