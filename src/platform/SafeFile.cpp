#include "platform/SafeFile.h"

#include "platform/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tintovar::platform {

namespace {

constexpr QStringView replacementMarker = u".tintovar-";
constexpr int randomPartLength = 6;
constexpr QStringView randomAlphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Each attempt fails only when a name is taken or swept away in the moment
// between creating and locking it; a few attempts cover any real collision.
constexpr int maximumCreateAttempts = 16;

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QString randomPart()
{
    QString part;
    for (int index = 0; index < randomPartLength; ++index)
        part += randomAlphabet.at(QRandomGenerator::global()->bounded(int(randomAlphabet.size())));
    return part;
}

bool isRandomPart(QStringView text)
{
    if (text.size() != randomPartLength)
        return false;
    for (const QChar character : text) {
        if (!randomAlphabet.contains(character))
            return false;
    }
    return true;
}

// A link is followed to the file it names, so the link itself survives the
// rename; a dangling link is written through to the file it should name.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool lockWithoutWaiting(int descriptor)
{
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

// Whether `path` still names the file open on `descriptor`.
bool isStillNamedBy(int descriptor, const QString& path)
{
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0 || ::lstat(nativePath(path).constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool writeAll(int descriptor, QByteArrayView bytes, int& error)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), static_cast<size_t>(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            error = errno;
            return false;
        }
        if (written == 0) {
            error = ENOSPC;
            return false;
        }
        bytes = bytes.sliced(written);
    }
    return true;
}

} // namespace

ReplacementFile::ReplacementFile(const QString& targetPath)
    : m_targetPath(resolvedTarget(targetPath))
{
}

ReplacementFile::~ReplacementFile()
{
    // Still locked by this object, so no other writer's sweep is at work on it.
    if (!m_committed && m_descriptor.isValid())
        ::unlink(nativePath(m_temporaryPath).constData());
}

bool ReplacementFile::fail(const QString& reason)
{
    m_errorReason = reason;
    return false;
}

bool ReplacementFile::open()
{
    m_errorReason.clear();
    if (m_descriptor.isValid() || m_committed)
        return fail(QStringLiteral("the new file was opened already"));

    struct stat target {};
    m_targetExisted = ::stat(nativePath(m_targetPath).constData(), &target) == 0;
    if (m_targetExisted && S_ISDIR(target.st_mode))
        return fail(systemErrorText(EISDIR));

    removeLeftoverWrites(m_targetPath);

    // The final permissions come at commit: an existing file's own, a new
    // file's the usual ones for the user's file-creation mask.
    const mode_t creationMode = m_targetExisted ? 0600 : 0666;
    for (int attempt = 0; attempt < maximumCreateAttempts; ++attempt) {
        const QString candidate = m_targetPath + replacementMarker.toString() + randomPart();
        FileDescriptor descriptor(::open(nativePath(candidate).constData(),
                                         O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, creationMode));
        if (!descriptor.isValid()) {
            if (errno == EEXIST)
                continue;
            return fail(systemErrorText(errno));
        }
        // Another writer's sweep may have taken the unlocked file away in the
        // moment before the lock; that name is lost, try another.
        if (!lockWithoutWaiting(descriptor.get()) || !isStillNamedBy(descriptor.get(), candidate))
            continue;
        m_descriptor = std::move(descriptor);
        m_temporaryPath = candidate;
        m_bytesWritten = 0;
        return true;
    }
    return fail(QStringLiteral("no name for the new file beside it was free"));
}

bool ReplacementFile::write(QByteArrayView bytes)
{
    if (!m_descriptor.isValid() || m_committed)
        return fail(QStringLiteral("the new file is not open"));
    int error = 0;
    if (!writeAll(m_descriptor.get(), bytes, error))
        return fail(systemErrorText(error));
    m_bytesWritten += bytes.size();
    return true;
}

bool ReplacementFile::commit()
{
    if (!m_descriptor.isValid() || m_committed)
        return fail(QStringLiteral("the new file is not open"));

    struct stat written {};
    if (::fstat(m_descriptor.get(), &written) != 0)
        return fail(systemErrorText(errno));
    // The size on disk is the last word on whether every byte arrived.
    if (written.st_size != m_bytesWritten)
        return fail(QStringLiteral("the new file came out shorter than its contents"));

    struct stat target {};
    if (m_targetExisted && ::stat(nativePath(m_targetPath).constData(), &target) == 0) {
        if (::fchmod(m_descriptor.get(), target.st_mode & 07777) != 0)
            return fail(systemErrorText(errno));
        // Only the superuser may give a file away; for anyone else the new
        // file is theirs, as any file they write is.
        if (::geteuid() == 0 && (written.st_uid != target.st_uid || written.st_gid != target.st_gid))
            static_cast<void>(::fchown(m_descriptor.get(), target.st_uid, target.st_gid));
    }

    // On disk before the rename, so even a power cut finds the old or the
    // new contents under the name.
    if (::fsync(m_descriptor.get()) != 0)
        return fail(systemErrorText(errno));
    if (::rename(nativePath(m_temporaryPath).constData(), nativePath(m_targetPath).constData()) != 0)
        return fail(systemErrorText(errno));
    m_committed = true;
    return true;
}

FileDescriptor ReplacementFile::takeDescriptor()
{
    if (!m_committed)
        return {};
    return std::move(m_descriptor);
}

bool writeFileSafely(const QString& path, const QByteArray& contents, QString* errorText)
{
    ReplacementFile file(path);
    if (file.open() && file.write(contents) && file.commit())
        return true;
    if (errorText != nullptr) {
        *errorText = fileWriteErrorText(file.targetPath(), file.errorReason());
    }
    return false;
}

bool isReplacementFileName(QStringView fileName, QStringView targetName)
{
    const qsizetype prefixLength = targetName.size() + replacementMarker.size();
    return !targetName.isEmpty() && fileName.size() == prefixLength + randomPartLength
           && fileName.startsWith(targetName) && fileName.sliced(targetName.size()).startsWith(replacementMarker)
           && isRandomPart(fileName.sliced(prefixLength));
}

bool isReplacementFileName(QStringView fileName)
{
    const qsizetype marker = fileName.lastIndexOf(replacementMarker);
    return marker > 0 && isReplacementFileName(fileName, fileName.first(marker));
}

int removeLeftoverWrites(const QString& targetPath)
{
    const QFileInfo target(targetPath);
    const QString targetName = target.fileName();
    const QDir folder = target.dir();
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!isReplacementFileName(name, targetName))
            continue;
        const QString path = folder.filePath(name);
        const FileDescriptor descriptor(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        // A writer that still runs holds its lock; one that was killed does not.
        if (!descriptor.isValid() || !lockWithoutWaiting(descriptor.get()))
            continue;
        if (isStillNamedBy(descriptor.get(), path) && ::unlink(nativePath(path).constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace tintovar::platform
