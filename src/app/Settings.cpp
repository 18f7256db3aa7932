#include "app/Settings.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"

namespace tintovar::app {

namespace {

constexpr int languageNameCapacity = 256;


} // namespace

QString huesetIniPath(const QString& scannerFolder)
{
    return platform::withTrailingSlash(scannerFolder) + (QStringLiteral("hueset.ini"));
}

QString valueIniPath(const QString& scannerFolder)
{
    return platform::withTrailingSlash(scannerFolder) + (QStringLiteral("TintovarValue.ini"));
}

QString readLanguageName(const QString& scannerIniFile)
{
    return platform::readProfileString(scannerIniFile, u"LANGUAGE", u"LANGUAGE", QString(),
                                       languageNameCapacity);
}

bool readApplyIcc(const QString& huesetIniFile)
{
    return platform::readProfileInt(huesetIniFile, u"Custom", u"ApplyICC", 1) != 0;
}

bool writeSavedValues(const QString& valueIniFile, const SavedValues& values, QString* errorText)
{
    const std::pair<const char16_t*, int> keys[] = {
        {u"ScanTimes", values.scanTimes}, {u"Brightness", values.brightness},
        {u"Contrast", values.contrast},   {u"Highlight", values.highlight},
        {u"Shadow", values.shadow},       {u"Gamma", values.gamma},
    };
    for (const auto& [key, value] : keys) {
        if (!platform::writeProfileString(valueIniFile, u"SaveCustom", key, QString::number(value),
                                          errorText))
            return false;
    }
    return true;
}

} // namespace tintovar::app
