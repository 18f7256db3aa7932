#pragma once

#include "imaging/ToneTable.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// The preset file "hueset.qzc": three 256-byte header records followed by one
// 256-byte tone table per preset. The header comes with the scanner's
// installation; the program keeps it byte for byte and never reads it.
namespace tintovar::presets {

inline constexpr qint64 recordSize = 256;
inline constexpr qint64 headerSize = 3 * recordSize;
inline constexpr int maximumPresetCount = 10;

QString presetFilePath(const QString& scannerFolder);

// Presets held by a file of `length` bytes: length / 256 - 3, with the length
// taken as a 32-bit signed number. Negative for a file shorter than the header.
int presetCountForLength(qint64 length);

// A file in the format is the header followed by whole records. Any other
// length means the file was cut short or written by something else, and the
// program never writes to such a file.
bool isLengthInFormat(qint64 length);

// The number of presets to offer for a file of `length` bytes: 0 for a file
// outside the format, so nobody is offered a preset that cannot be trusted.
int presetCountForFile(qint64 length);

// The message shown when Add or Delete meets a file outside the format; it
// names the file and its length.
QString damagedFileText(const QString& path, qint64 length);
// The message for Add when the file already holds the most presets.
QString fullFileText(const QString& path);
// The message for Delete when the file no longer holds what the list showed.
QString changedWhileListedText(const QString& path);

// The preset file opened for reading and writing under an exclusive advisory
// lock (flock), so two running copies never work on it at once. The lock goes
// with the object: the caller keeps it for a whole operation, including while
// a question is on screen, and lets it go when the operation ends.
class PresetFile {
public:
    PresetFile() = default;
    PresetFile(const PresetFile&) = delete;
    PresetFile& operator=(const PresetFile&) = delete;

    // False when the file cannot be opened for reading and writing or another
    // copy holds it; errorText() and errorMessage() then say why. A file
    // outside the format opens: it can still be counted (as empty).
    bool open(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    qint64 length() const { return m_file.size(); }
    const QString& path() const { return m_path; }
    bool isInFormat() const { return isLengthInFormat(length()); }
    int presetCount() const { return presetCountForFile(length()); }

    // Writes the table as a new last preset. Refused for a file outside the
    // format and for one that already holds the maximum number of presets.
    // Like removePreset, the new contents are written beside the file and
    // renamed over it under the lock, so the file is found with the preset
    // whole or without it, never with a part of a record, whenever the
    // program stops; the header and the other presets stay byte for byte.
    bool appendTable(const imaging::ToneTable& table);

    // The table of preset `presetNumber` (1-based); nothing when there is no
    // such preset or it cannot be read.
    std::optional<imaging::ToneTable> readTable(int presetNumber);

    // Takes preset `presetNumber` (1-based) out of the file, keeping the header
    // and the other presets byte for byte. The new contents are written beside
    // the file and renamed over it, so a crash or a full disk leaves either
    // the old file or the new one, never a cut one. On failure the old file is
    // untouched and still held.
    bool removePreset(int presetNumber);

    // Why the last operation failed, as the system or this class put it.
    const QString& errorText() const { return m_errorText; }
    // The whole message to show for the last failure, naming the file.
    const QString& errorMessage() const { return m_errorMessage; }

private:
    std::optional<QByteArray> readAll();
    // Puts `contents` in place of the file and goes on holding the new file.
    bool replaceContents(const QByteArray& contents);
    bool fail(const QString& reason, const QString& message);
    bool failWriting(const QString& reason);
    bool checkWritable();

    QFile m_file;
    QString m_path;
    QString m_errorText;
    QString m_errorMessage;
};

} // namespace tintovar::presets
