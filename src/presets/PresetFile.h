#pragma once

#include <QFile>
#include <QString>

// The preset file "hueset.qzc": three 256-byte header records followed by one
// 256-byte tone table per preset.
namespace tintovar::presets {

inline constexpr qint64 recordSize = 256;
inline constexpr qint64 headerSize = 3 * recordSize;
inline constexpr int maximumPresetCount = 10;

QString presetFilePath(const QString& scannerFolder);

// Presets held by a file of `length` bytes: length / 256 - 3, with the length
// taken as a 32-bit signed number. Negative for a file shorter than the header.
int presetCountForLength(qint64 length);

// The preset file opened for reading and writing under an exclusive advisory
// lock, so two running copies never work on it at once. The lock goes with
// the object.
class PresetFile {
public:
    PresetFile() = default;
    PresetFile(const PresetFile&) = delete;
    PresetFile& operator=(const PresetFile&) = delete;

    // False when the file cannot be opened for reading and writing or another
    // copy holds it; errorText() then says why.
    bool open(const QString& path);

    qint64 length() const { return m_file.size(); }
    const QString& path() const { return m_path; }
    const QString& errorText() const { return m_errorText; }

private:
    QFile m_file;
    QString m_path;
    QString m_errorText;
};

} // namespace tintovar::presets
