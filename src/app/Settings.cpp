/*
 * Builds the paths of a scanner folder's settings files and reads or writes single values in them
 * through the profile-file helpers. The "SaveCustom" keys sit in one table of key and member
 * pointer, so reading and writing walk the same six keys in the same order, and adding a saved
 * value means one new row there.
 */
#include "app/Settings.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"

#include <utility>

namespace tintovar::app {

namespace {

constexpr int languageNameCapacity = 256;

// The keys of section "SaveCustom", in the order they are written.
constexpr std::pair<const char16_t*, int SavedValues::*> savedValueKeys[] = {
    {u"ScanTimes", &SavedValues::scanTimes}, {u"Brightness", &SavedValues::brightness},
    {u"Contrast", &SavedValues::contrast},   {u"Highlight", &SavedValues::highlight},
    {u"Shadow", &SavedValues::shadow},       {u"Gamma", &SavedValues::gamma},
};

} // namespace

QString huesetIniPath(const QString& scannerFolder)
{
    return platform::withTrailingSlash(scannerFolder) + QStringLiteral("hueset.ini");
}

QString valueIniPath(const QString& scannerFolder)
{
    return platform::withTrailingSlash(scannerFolder) + QStringLiteral("TintovarValue.ini");
}

QString readLanguageName(const QString& scannerIniFile)
{
    return platform::readProfileString(scannerIniFile, u"LANGUAGE", u"LANGUAGE", QString(),
                                       languageNameCapacity);
}

bool readApplyIcc(const QString& huesetIniFile)
{
    // Any nonzero value counts as checked, and a missing key gives the default 1, so only an
    // explicit 0 turns colour matching off.
    return platform::readProfileInt(huesetIniFile, u"Custom", u"ApplyICC", 1) != 0;
}

SavedValues readSavedValues(const QString& valueIniFile)
{
    SavedValues values;
    // Each missing key reads as 0, which overwrites the struct defaults too: a file without the
    // section gives highlight 0 and gamma 0, not 255 and 10.
    for (const auto& [key, member] : savedValueKeys)
        values.*member = platform::readProfileInt(valueIniFile, u"SaveCustom", key, 0);
    return values;
}

bool writeSavedValues(const QString& valueIniFile, const SavedValues& values, QString* errorText)
{
    QList<platform::ProfileEntry> entries;
    for (const auto& [key, member] : savedValueKeys) {
        // Each value goes out as decimal text, so gamma 10 is written as "10"; the whole list is
        // handed to writeProfileStrings in one call.
        entries.append({QStringLiteral("SaveCustom"), QString::fromUtf16(key),
                        QString::number(values.*member)});
    }
    return platform::writeProfileStrings(valueIniFile, entries, errorText);
}

} // namespace tintovar::app
