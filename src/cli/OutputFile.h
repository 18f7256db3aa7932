#pragma once

#include "platform/SafeFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace tintovar::cli {

// An output file as a device for Qt's image and PDF writers: the bytes go to
// a new file beside the target (a platform::ReplacementFile), which commit()
// renames over the target once every byte is on disk. Until then the target
// keeps what it held, and a device that goes away uncommitted takes its new
// file with it, so a failed or stopped scan leaves no part of a page.
//
// Writes are gathered into large blocks; the first failing one fails every
// later write and the commit.
class OutputFile final : public QIODevice {
public:
    explicit OutputFile(const QString& targetPath);
    ~OutputFile() override;

    // Creates the new file beside the target and opens the device for
    // writing.
    bool create();
    bool commit();

    bool isSequential() const override { return true; }

    // The path written to (a symbolic link's target is written through).
    const QString& targetPath() const { return m_file.targetPath(); }
    // What went wrong, naming the file; empty while nothing has.
    const QString& errorText() const { return m_errorText; }
    // What to report when a writer into the file failed for `reason`: the
    // file's own failure when it had one, since the writer only saw its
    // effect.
    QString failureText(const QString& reason) const;

protected:
    qint64 readData(char* data, qint64 maximumSize) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool writePending();
    bool fail(const QString& reason);

    platform::ReplacementFile m_file;
    QByteArray m_pending;
    QString m_errorText;
};

} // namespace tintovar::cli
