#pragma once

#include <QByteArray>
#include <QString>

namespace tintovar::platform {

// Replaces the file at `path` with `contents`, or creates it: the bytes go to
// a new file beside it, which is renamed over the old one only once every byte
// is on disk. The old file's permissions are kept. Whatever fails on the way,
// the path holds either the old file or the new one, never a part.
// On failure errorText says why, naming the file.
bool writeFileSafely(const QString& path, const QByteArray& contents, QString* errorText);

} // namespace tintovar::platform
