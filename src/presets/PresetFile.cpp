#include "presets/PresetFile.h"

#include "platform/Folders.h"

#include <sys/file.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tintovar::presets {

QString presetFilePath(const QString& scannerFolder)
{
    return platform::withTrailingSlash(scannerFolder) + QStringLiteral("hueset.qzc");
}

int presetCountForLength(qint64 length)
{
    return static_cast<std::int32_t>(length) / static_cast<std::int32_t>(recordSize) - 3;
}

bool PresetFile::open(const QString& path)
{
    m_path = platform::findExistingPath(path);
    m_file.setFileName(m_path);
    // ExistingOnly: the installation ships the file; it is never made from nothing.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        m_errorText = m_file.errorString();
        return false;
    }
    if (::flock(m_file.handle(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        m_errorText = error == EWOULDBLOCK
                          ? QStringLiteral("another copy of the program is using it")
                          : QString::fromLocal8Bit(std::strerror(error));
        m_file.close();
        return false;
    }
    return true;
}

} // namespace tintovar::presets
