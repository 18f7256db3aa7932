/*
 * Gathers the bytes that Qt's writers give the device in m_pending and writes them to the
 * replacement file once at least a block of 1 MiB has built up, writing what remains at commit.
 * The first failure is kept in m_errorText, with the file's path in it; after it, every write and
 * the commit fail, so the replacement never goes over the target.
 */
#include "cli/OutputFile.h"

#include "platform/MessageService.h"

namespace tintovar::cli {

namespace {

// Large enough that a page costs few system calls, small beside a page.
constexpr qsizetype kBlockSize = 1 << 20;

} // namespace

OutputFile::OutputFile(const QString& targetPath)
    : m_file(targetPath)
{
}

OutputFile::~OutputFile()
{
    // Nothing pending is written now: an uncommitted file is removed anyway.
    QIODevice::close();
}

bool OutputFile::create()
{
    if (!m_file.open())
        return fail(m_file.errorReason());
    // The device is opened only once the replacement file exists, so a writer never sees a
    // writable device without a file behind it.
    return QIODevice::open(QIODevice::WriteOnly) || fail(QStringLiteral("the device does not open"));
}

bool OutputFile::commit()
{
    // After a failed write, the replacement file is left uncommitted for the destructor to remove.
    if (!m_errorText.isEmpty())
        return false;
    if (!writePending() || !m_file.commit())
        return fail(m_file.errorReason());
    QIODevice::close();
    return true;
}

qint64 OutputFile::readData(char*, qint64)
{
    // The device is write-only; any read fails.
    return -1;
}

qint64 OutputFile::writeData(const char* data, qint64 length)
{
    if (!m_errorText.isEmpty())
        return -1;
    m_pending.append(data, length);
    if (m_pending.size() >= kBlockSize && !writePending())
        return -1;
    return length;
}

bool OutputFile::writePending()
{
    if (m_pending.isEmpty())
        return true;
    if (!m_file.write(m_pending))
        return fail(m_file.errorReason());
    m_pending.resize(0);
    return true;
}

QString OutputFile::failureText(const QString& reason) const
{
    if (!m_errorText.isEmpty())
        return m_errorText;
    return platform::fileWriteErrorText(m_file.targetPath(), reason);
}

bool OutputFile::fail(const QString& reason)
{
    if (m_errorText.isEmpty()) {
        // Only the first reason is kept; later failures are often effects of it.
        m_errorText = platform::fileWriteErrorText(m_file.targetPath(), reason);
    }
    setErrorString(m_errorText);
    return false;
}

} // namespace tintovar::cli
