#pragma once

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tintovar::platform {

// New contents for a file, written into a file of their own beside it and
// renamed over it once every byte is on disk. Until the rename the path names
// the old file, from the rename on the whole new one: a process killed at any
// instant, or a disk that fills, never leaves a part of a file at the path.
//
// The new file is named "<name>.tintovar-XXXXXX" (six letters or digits), a
// name no reader of the program takes for anything else: its extension is
// never ".ini" or ".qzc". It holds an exclusive flock from its creation until
// it is renamed or removed, so a file of that name that nobody holds was left
// by a writer that died; the next write of the same target removes it.
//
// A target that is a symbolic link is written through the link, which stays.
class ReplacementFile {
public:
    explicit ReplacementFile(const QString& targetPath);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Removes the new file unless it was committed.
    ~ReplacementFile();

    // Creates the new file, open for reading and writing, after removing what
    // killed writes of the same target left beside it.
    bool open();
    bool write(QByteArrayView bytes);
    // Checks that the new file holds every byte written, gives it the old
    // file's permissions (and owner, where the system allows), puts it on
    // disk and renames it over the target.
    bool commit();

    // After commit(): the descriptor of the file the target now names, still
    // holding the exclusive lock. The caller owns it from then on.
    FileDescriptor takeDescriptor();

    // The path written to: the target, or the file a symbolic link names.
    const QString& targetPath() const { return m_targetPath; }
    const QString& temporaryPath() const { return m_temporaryPath; }
    // Why the last step failed, as the system put it.
    const QString& errorReason() const { return m_errorReason; }

private:
    bool fail(const QString& reason);

    QString m_targetPath;
    QString m_temporaryPath;
    FileDescriptor m_descriptor;
    qint64 m_bytesWritten = 0;
    bool m_targetExisted = false;
    bool m_committed = false;
    QString m_errorReason;
};

// Replaces the file at `path` with `contents`, or creates it, through a
// ReplacementFile. On failure errorText names the file and says why; the path
// then holds the old file, or nothing when there was none.
bool writeFileSafely(const QString& path, const QByteArray& contents, QString* errorText);

// Whether `fileName` (a name, not a path) is one a ReplacementFile gives the
// new contents of `targetName`.
bool isReplacementFileName(QStringView fileName, QStringView targetName);
// Whether `fileName` is one a ReplacementFile gives new contents of any file.
bool isReplacementFileName(QStringView fileName);

// Removes the files that writes of `targetPath` left beside it when they were
// killed before their rename. A file whose writer is still at work is left
// alone. Returns how many were removed.
int removeLeftoverWrites(const QString& targetPath);

} // namespace tintovar::platform
