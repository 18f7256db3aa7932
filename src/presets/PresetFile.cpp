#include "presets/PresetFile.h"

#include "platform/Folders.h"
#include "platform/MessageService.h"

#include <QByteArray>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tintovar::presets {

namespace {

// Owns a POSIX file descriptor, which Qt's file classes cannot hand over.
class UniqueDescriptor {
public:
    explicit UniqueDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    int get() const { return m_descriptor; }
    bool isValid() const { return m_descriptor >= 0; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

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
    return systemReason(error);
}

// Whether `path` still names the file open on `descriptor`. A copy that
// removes a preset renames a new file over the path; a file opened just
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

qint64 descriptorSize(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? static_cast<qint64>(status.st_size) : -1;
}

bool isOpenForReadingAndWriting(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
}

// QFile writes unbuffered here, and an unbuffered write may take only part
// of the bytes before the disk runs out.
bool writeAll(QFileDevice& file, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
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
        .arg(path)
        .arg(length)
        .arg(headerSize)
        .arg(recordSize);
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
        return fail(QStringLiteral("it holds %1 presets already").arg(presetCount()),
                    QStringLiteral("The preset file “%1” holds %2 presets already, the most it can "
                                   "hold. Delete one before adding another.")
                        .arg(m_path)
                        .arg(presetCount()));
    }

    const qint64 oldLength = length();
    const QByteArrayView record(table.data(), static_cast<qsizetype>(table.size()));
    if (m_file.seek(oldLength) && writeAll(m_file, record))
        return true;

    const QString reason = m_file.errorString();
    // A part of a record would put the file outside the format for good.
    m_file.resize(oldLength);
    return failWriting(reason);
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
             QStringLiteral("The preset file “%1” holds no preset %2.").arg(m_path).arg(presetNumber));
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
                    QStringLiteral("The preset file “%1” holds no preset %2.").arg(m_path).arg(presetNumber));
    }

    const qint64 oldLength = length();
    QByteArray contents;
    if (m_file.seek(0))
        contents = m_file.readAll();
    if (contents.size() != oldLength) {
        const QString reason = m_file.errorString();
        return fail(reason, platform::sentenceWithReason(QStringLiteral("The preset file “%1” could not be read").arg(m_path), reason));
    }
    contents.remove(tableOffset(presetNumber), recordSize);

    // QSaveFile writes beside the file, keeps its permissions, flushes to disk
    // and renames over it on commit. The rename gives the path a new file, so
    // the lock must move with it: the new file is locked through a second
    // descriptor before the rename. From then on whoever opens the path finds
    // a locked file, the old one before the rename and the new one after.
    QSaveFile replacement(m_path);
    // Unbuffered, so a write that the disk takes only in part shows here: a
    // buffered QSaveFile can lose the rest of its buffer and still commit.
    if (!replacement.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failWriting(replacement.errorString());
    UniqueDescriptor replacementHandle(::dup(replacement.handle()));
    if (!replacementHandle.isValid())
        return failWriting(systemReason(errno));
    // The kept descriptor becomes this object's file, which must be readable
    // and writable like the one it replaces.
    if (!isOpenForReadingAndWriting(replacementHandle.get()))
        return failWriting(QStringLiteral("the new file cannot be opened for reading and writing"));
    if (const std::optional<QString> reason = lockExclusively(replacementHandle.get()))
        return failWriting(*reason);
    if (!writeAll(replacement, contents))
        return failWriting(replacement.errorString());
    // The size on disk is the last word on whether every byte arrived.
    if (descriptorSize(replacementHandle.get()) != contents.size())
        return failWriting(QStringLiteral("the new file came out shorter than its contents"));
    if (!replacement.commit())
        return failWriting(replacement.errorString());

    m_file.close();
    m_file.setFileName(m_path);
    if (!m_file.open(replacementHandle.get(), readWriteMode, QFileDevice::AutoCloseHandle)) {
        const QString reason = m_file.errorString();
        return fail(reason, platform::sentenceWithReason(QStringLiteral("The preset file “%1” was rewritten but could not be "
                                                      "opened again").arg(m_path), reason));
    }
    replacementHandle.release();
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
