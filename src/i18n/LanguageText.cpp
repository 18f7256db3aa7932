#include "i18n/LanguageText.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"

namespace tintovar::i18n {

namespace {

QString pathInFolder(const QString& folder, QStringView fileName)
{
    return platform::withTrailingSlash(folder).append(fileName);
}

} // namespace

QString scannerIniPath(const QString& folder)
{
    return pathInFolder(folder, scannerIniFileName);
}

QString vizudIniPath(const QString& folder)
{
    return pathInFolder(folder, vizudIniFileName);
}

QString grabwellLanguagePath(const QString& folder)
{
    return pathInFolder(folder, grabwellLanguageFileName);
}

QString lookupText(const QString& file, QStringView section, QStringView key,
                   const QString& defaultText, int capacity)
{
    // The default goes through the same fixed-size buffer as a value read from
    // the file, so it is cut to the capacity as well.
    const qsizetype keptLength = qMax(capacity - 1, 0);
    return platform::readProfileString(file, section, key, defaultText, capacity).left(keptLength);
}

QString cutAtFirst(QStringView text, QChar separator)
{
    const qsizetype position = text.indexOf(separator);
    if (position < 0)
        return text.toString();
    return text.first(position).toString();
}

QString cutAtDotAndAddColon(QStringView text)
{
    return cutAtFirst(text, QChar(u'.')) + QChar(u':');
}

} // namespace tintovar::i18n
