#include "platform/MessageService.h"

#include <cstring>

namespace tintovar::platform {

QString sentenceWithReason(const QString& sentence, const QString& reason)
{
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        return sentence + QLatin1Char('.');
    // Reasons from the system usually come without a full stop, but some
    // (Qt's own texts among them) already carry one.
    if (trimmedReason.endsWith(QLatin1Char('.')))
        return sentence + QStringLiteral(": ") + trimmedReason;
    return sentence + QStringLiteral(": ") + trimmedReason + QLatin1Char('.');
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString fileErrorText(const QString& path, const QString& reason)
{
    return sentenceWithReason(QStringLiteral("The file “%1” could not be opened").arg(path), reason);
}

QString fileWriteErrorText(const QString& path, const QString& reason)
{
    return sentenceWithReason(QStringLiteral("The file “%1” could not be written").arg(path), reason);
}

} // namespace tintovar::platform
