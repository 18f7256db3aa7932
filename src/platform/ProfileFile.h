#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Windows-style profile (INI) files, as the scanner installations ship them.
//
// Format: a line "[name]", with optional spaces around, opens a section; a line
// "key=value" inside a section gives a key (the key is trimmed, the value runs
// from after the first "="); a line whose first non-blank character is ";" is a
// comment. Lines before the first section belong to no section and are never
// read.
//
// Reading rules: section and key names compare without regard to case and the
// first match wins (a later section of the same name is not looked at); spaces
// around a value and one pair of enclosing quotation marks (" or ') are
// removed; a value is cut to (capacity - 1) characters, and so is the default;
// a key that is present with an empty value reads as empty, not as the
// default; a missing file, section or key gives the default.
//
// Files are read as UTF-8 (with or without a byte-order mark) or UTF-16 with a
// byte-order mark; a file that is not valid UTF-8 is read as Windows-1252, so a
// language file made on Windows still reads.
//
// A write replaces the value in place (keeping the key's spelling and the
// spaces around "="), or inserts the key after the last line of its section
// that is neither blank nor a comment, or appends the section, set apart by a
// blank line, at the end of the file. Every other line stays byte for byte,
// and the file keeps its encoding and line ends. A new file is UTF-8 with LF
// line ends; its folder must exist. The file is written beside the old one and
// renamed over it, keeping its permissions, so a failed write never leaves it
// truncated.
//
// A path whose exact spelling does not exist is looked up without regard to
// case (see findExistingPath), so a folder copied from Windows works as it is.
namespace tintovar::platform {

QString readProfileString(const QString& path, QStringView section, QStringView key,
                          const QString& defaultValue, int capacity);

// The leading signed decimal number of the value; 0 when the value has none.
// A number beyond the range of int gives the nearest end of that range.
int readProfileInt(const QString& path, QStringView section, QStringView key, int defaultValue);

// Returns false when the file could not be written; errorText then says why,
// naming the file. A section, key or value holding a line break, an empty key,
// and a value that a Windows-1252 file cannot hold are refused, leaving the
// file as it was.
bool writeProfileString(const QString& path, QStringView section, QStringView key,
                        const QString& value, QString* errorText = nullptr);

struct ProfileEntry {
    QString section;
    QString key;
    QString value;
};

// Sets the entries in the order given, as one writeProfileString call after
// another would, but rewrites the file once: afterwards it holds all of them,
// or, when one is refused or the write fails, none. A group of keys that
// belong together (the values saved at close, a preset's five values, a
// renumbering) is never found half written, whenever the program stops.
bool writeProfileStrings(const QString& path, const QList<ProfileEntry>& entries,
                         QString* errorText = nullptr);

// The same rules over a file's contents instead of a path: what a read would
// give, and the contents a write would leave (nothing when an entry is
// refused; errorText then says why, naming `fileName`). Empty contents are a
// file that does not exist yet.
QString readProfileStringFromBytes(const QByteArray& contents, QStringView section, QStringView key,
                                   const QString& defaultValue, int capacity);
int readProfileIntFromBytes(const QByteArray& contents, QStringView section, QStringView key, int defaultValue);
std::optional<QByteArray> withProfileStrings(const QByteArray& contents, const QList<ProfileEntry>& entries,
                                             const QString& fileName, QString* errorText = nullptr);

} // namespace tintovar::platform
