#include "platform/SafeFile.h"

#include "platform/MessageService.h"

#include <QSaveFile>

namespace tintovar::platform {

bool writeFileSafely(const QString& path, const QByteArray& contents, QString* errorText)
{
    const auto fail = [&](const QString& reason) {
        if (errorText != nullptr)
            *errorText = fileErrorText(path, reason);
        return false;
    };
    // Unbuffered, so a write the disk takes only in part is seen here: a
    // buffered save file can lose the tail of its buffer and still commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (file.write(contents) != contents.size() || file.size() != contents.size())
        return fail(file.errorString().isEmpty() ? QStringLiteral("the disk is full")
                                                 : file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace tintovar::platform
