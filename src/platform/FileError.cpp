#include "platform/MessageService.h"

namespace tintovar::platform {

QString fileErrorText(const QString& path, const QString& reason)
{
    const QString sentence = QStringLiteral("The file “%1” could not be opened").arg(path);
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        return sentence + QLatin1Char('.');
    // Reasons from the system usually come without a full stop, but some
    // (Qt's own texts among them) already carry one.
    if (trimmedReason.endsWith(QLatin1Char('.')))
        return sentence + QStringLiteral(": ") + trimmedReason;
    return sentence + QStringLiteral(": ") + trimmedReason + QLatin1Char('.');
}

} // namespace tintovar::platform
