#include "presets/PresetFile.h"

#include "platform/FileDescriptor.h"
#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "platform/SafeFile.h"

#include <QByteArray>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tintovar::presets {

namespace {

// Takes the lock without waiting: a second running copy is told at once
// rather than hanging behind a question the first copy has on screen.
// Nothing on success, else the reason.
std::optional<QString> lockExclusively(int descriptor)
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return std::nullopt;
    const int error = errno;
    if (error == EWOULDBLOCK)
        return QStringLiteral("another copy of the program is using it");
    return platform::systemErrorText(error);
}

// Whether `path` still names the file open on `descriptor`. A copy that
// adds or removes a preset renames a new file over the path; a file opened just
// before that rename has no name any more, and holding its lock would guard
// nothing.
bool isStillNamedBy(int descriptor, const QString& path)
{
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

qint64 tableOffset(int presetNumber)
{
    return headerSize + recordSize * (presetNumber - 1);
}

// A replaced file is only opened again a few times: each retry means another
// copy renamed the file in the moment between opening and locking, and that
// copy then holds the lock on the new file anyway.
constexpr int maximumOpenAttempts = 3;

constexpr QIODevice::OpenMode readWriteMode = QIODevice::ReadWrite | QIODevice::Unbuffered;

} // namespace

QString presetFilePath(const QString& scannerFolder)
{
    return platform::withTrailingSlash(scannerFolder) + QStringLiteral("hueset.qzc");
}

int presetCountForLength(qint64 length)
{
    return static_cast<std::int32_t>(length) / static_cast<std::int32_t>(recordSize) - 3;
}

bool isLengthInFormat(qint64 length)
{
    return length >= headerSize && length % recordSize == 0;
}

int presetCountForFile(qint64 length)
{
    return isLengthInFormat(length) ? presetCountForLength(length) : 0;
}

QString damagedFileText(const QString& path, qint64 length)
{
    return QStringLiteral("The preset file “%1” is damaged: its length, %2 bytes, is not a header "
                          "of %3 bytes followed by whole presets of %4 bytes. It is left as it is.")
        .arg(path, QString::number(length), QString::number(headerSize), QString::number(recordSize));
}

QString fullFileText(const QString& path)
{
    return QStringLiteral("The preset file “%1” already holds %2 presets, the most it can hold. "
                          "Delete one before adding another.")
        .arg(path, QString::number(maximumPresetCount));
}

QString changedWhileListedText(const QString& path)
{
    return QStringLiteral("The preset file “%1” was changed by another program while the list was "
                          "open. Nothing was deleted; the presets now shown are the file's.")
        .arg(path);
}

bool PresetFile::open(const QString& path)
{
    m_file.close();
    m_errorText.clear();
    m_errorMessage.clear();
    m_path = platform::findExistingPath(path);

    for (int attempt = 0; attempt < maximumOpenAttempts; ++attempt) {
        m_file.setFileName(m_path);
        // ExistingOnly: the installation ships the file; it is never made from nothing.
        if (!m_file.open(readWriteMode | QIODevice::ExistingOnly)) {
            const QString reason = m_file.errorString();
            return fail(reason, platform::fileErrorText(m_path, reason));
        }
        if (const std::optional<QString> reason = lockExclusively(m_file.handle())) {
            m_file.close();
            return fail(*reason, platform::fileErrorText(m_path, *reason));
        }
        if (isStillNamedBy(m_file.handle(), m_path))
            return true;
        m_file.close();
    }
    const QString reason = QStringLiteral("another copy of the program keeps replacing it");
    return fail(reason, platform::fileErrorText(m_path, reason));
}

bool PresetFile::appendTable(const imaging::ToneTable& table)
{
    if (!checkWritable())
        return false;
    if (presetCount() >= maximumPresetCount) {
        return fail(QStringLiteral("it holds %1 presets already").arg(presetCount()), fullFileText(m_path));
    }

    std::optional<QByteArray> contents = readAll();
    if (!contents)
        return false;
    contents->append(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()));
    return replaceContents(*contents);
}

std::optional<imaging::ToneTable> PresetFile::readTable(int presetNumber)
{
    if (!isOpen()) {
        fail(QStringLiteral("it is not open"), QStringLiteral("The preset file “%1” is not open.").arg(m_path));
        return std::nullopt;
    }
    if (!isInFormat()) {
        fail(QStringLiteral("it is damaged"), damagedFileText(m_path, length()));
        return std::nullopt;
    }
    if (presetNumber < 1 || presetNumber > presetCount()) {
        fail(QStringLiteral("it holds no preset %1").arg(presetNumber),
             QStringLiteral("The preset file “%1” holds no preset %2.").arg(m_path, QString::number(presetNumber)));
        return std::nullopt;
    }

    imaging::ToneTable table{};
    const auto tableBytes = static_cast<qint64>(table.size());
    if (!m_file.seek(tableOffset(presetNumber))
        || m_file.read(reinterpret_cast<char*>(table.data()), tableBytes) != tableBytes) {
        const QString reason = m_file.errorString();
        fail(reason, platform::sentenceWithReason(QStringLiteral("The preset file “%1” could not be read").arg(m_path), reason));
        return std::nullopt;
    }
    return table;
}

bool PresetFile::removePreset(int presetNumber)
{
    if (!checkWritable())
        return false;
    if (presetNumber < 1 || presetNumber > presetCount()) {
        return fail(QStringLiteral("it holds no preset %1").arg(presetNumber),
                    QStringLiteral("The preset file “%1” holds no preset %2.").arg(m_path, QString::number(presetNumber)));
    }

    std::optional<QByteArray> contents = readAll();
    if (!contents)
        return false;
    contents->remove(tableOffset(presetNumber), recordSize);
    return replaceContents(*contents);
}

std::optional<QByteArray> PresetFile::readAll()
{
    const qint64 length = this->length();
    QByteArray contents;
    if (m_file.seek(0))
        contents = m_file.readAll();
    if (contents.size() == length)
        return contents;
    const QString reason = m_file.errorString();
    fail(reason, platform::sentenceWithReason(QStringLiteral("The preset file “%1” could not be read").arg(m_path), reason));
    return std::nullopt;
}

bool PresetFile::replaceContents(const QByteArray& contents)
{
    // The new file is locked from its creation, so from the rename on whoever
    // opens the path finds a locked file: the old one before, the new one
    // after. Its descriptor then becomes this object's file, keeping the lock.
    platform::ReplacementFile replacement(m_path);
    if (!replacement.open() || !replacement.write(contents) || !replacement.commit())
        return failWriting(replacement.errorReason());

    platform::FileDescriptor descriptor = replacement.takeDescriptor();
    m_file.close();
    m_file.setFileName(m_path);
    if (!m_file.open(descriptor.get(), readWriteMode, QFileDevice::AutoCloseHandle)) {
        const QString reason = m_file.errorString();
        return fail(reason, platform::sentenceWithReason(QStringLiteral("The preset file “%1” was rewritten but could not be "
                                                      "opened again").arg(m_path), reason));
    }
    descriptor.release();
    return true;
}

bool PresetFile::fail(const QString& reason, const QString& message)
{
    m_errorText = reason;
    m_errorMessage = message;
    return false;
}

bool PresetFile::failWriting(const QString& reason)
{
    return fail(reason, platform::sentenceWithReason(QStringLiteral("The preset file “%1” could not be written and is "
                                                  "left as it was").arg(m_path), reason));
}

bool PresetFile::checkWritable()
{
    if (!isOpen())
        return fail(QStringLiteral("it is not open"), QStringLiteral("The preset file “%1” is not open.").arg(m_path));
    if (!isInFormat())
        return fail(QStringLiteral("it is damaged"), damagedFileText(m_path, length()));
    return true;
}

} // namespace tintovar::presets
