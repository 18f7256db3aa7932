/*
 * Reads the bridge's settings file from the library's folder: the [Sane] section gives the device,
 * lamp and paper option names and the log path, and [Options] gives values for device options. A
 * missing file or key leaves the default in place.
 */
#include "BridgeSettings.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>

namespace tintovar::sane_driver {

namespace {

constexpr int kCapacity = 4096;

// A value never holds a line break, so this default can only mean "absent".
const QString kAbsent = QStringLiteral("\n");

QString settingText(const QString& path, const char* key, const QString& defaultValue)
{
    return platform::readProfileString(path, u"Sane", QString::fromLatin1(key), defaultValue, kCapacity);
}

} // namespace

BridgeSettings readBridgeSettings(const QString& folder)
{
    const QDir directory(folder);
    BridgeSettings settings;
    settings.path = directory.filePath(QString::fromLatin1(kSettingsFileName));

    settings.device = settingText(settings.path, "Device", QString()).toUtf8();
    // The struct's own default is passed as the fallback, so a missing key keeps "lamp-switch"
    // (and "page-loaded" below).
    settings.lampOption = settingText(settings.path, "LampOption", QString::fromUtf8(settings.lampOption)).toUtf8();
    settings.paperOption =
        settingText(settings.path, "PaperOption", QString::fromUtf8(settings.paperOption)).toUtf8();

    const QString log = settingText(settings.path, "LogFile", QString());
    // A relative LogFile is resolved against the settings folder, not the working directory; for
    // example "logs/../scan.log" becomes "<folder>/scan.log".
    if (!log.isEmpty())
        settings.logPath = QDir::cleanPath(directory.absoluteFilePath(log));
    return settings;
}

ConfiguredOptions::ConfiguredOptions(const BridgeSettings& settings)
{
    QFile file(platform::findExistingPath(settings.path));
    // An unreadable file leaves the contents empty.
    if (file.open(QIODevice::ReadOnly))
        m_contents = file.readAll();
}

std::optional<QString> ConfiguredOptions::value(const QString& name) const
{
    const QString value = platform::readProfileStringFromBytes(m_contents, u"Options", name, kAbsent, kCapacity);
    // Comparing with the sentinel keeps an empty value apart from a missing key.
    if (value == kAbsent)
        return std::nullopt;
    return value;
}

} // namespace tintovar::sane_driver
