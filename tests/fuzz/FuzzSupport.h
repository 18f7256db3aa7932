#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

// What the fuzz targets share: texts taken from the input, a folder for the
// files a target writes, and property checks that stop the run with the
// property named.
namespace tintovar::fuzz {

// A text of at most `maximumLength` bytes of the input, read as UTF-8 (bytes
// that are not UTF-8 become replacement characters).
inline QString takeText(FuzzedDataProvider& input, std::size_t maximumLength)
{
    const std::string bytes = input.ConsumeRandomLengthString(maximumLength);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray takeRemainingBytes(FuzzedDataProvider& input)
{
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A property that does not hold ends the run like a crash, so libFuzzer keeps
// the input that shows it.
inline void require(bool holds, const char* property, const QString& detail = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}

// A folder for the files a target writes, in memory when the system has
// /dev/shm, made at the first call and removed when the fuzzer exits.
inline const QTemporaryDir& scratchFolder()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/tintovar-fuzz-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/tintovar-fuzz-XXXXXX"));
    require(folder.isValid(), "the scratch folder can be made", folder.errorString());
    return folder;
}

inline void writeWholeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "a scratch file can be written", path);
    require(file.write(contents) == contents.size(), "a scratch file takes every byte", path);
}

inline QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "a scratch file can be read", path);
    return file.readAll();
}

} // namespace tintovar::fuzz
