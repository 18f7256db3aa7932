/*
 * Builds a DriverSettings from the [Driver] section of a profile file. It reads each key
 * separately through platform::readProfileString and falls back, key by key, to the default
 * already in the struct. SettingsFile holds the file's path and turns a key's text into a string,
 * a number, a list of bytes or a list of names. pathFrom then resolves the path keys against the
 * settings folder.
 */
#include "DriverSettings.h"

#include "platform/ProfileFile.h"

#include <QDir>

#include <utility>

namespace tintovar::sample_driver {

namespace {

// Passed to readProfileString with every key as the capacity for the value read.
constexpr int kCapacity = 4096;

class SettingsFile {
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) {}

    QString text(const char* key, const QString& defaultValue) const
    {
        return platform::readProfileString(m_path, u"Driver", QString::fromLatin1(key),
                                           defaultValue, kCapacity);
    }

    // Decimal, or hexadecimal with a 0x prefix, since flag values read best in hex.
    // A value that is not a number keeps the default.
    template <typename Number>
    Number number(const char* key, Number defaultValue) const
    {
        const QString value = text(key, QString());
        bool isNumber = false;
        const qlonglong parsed = value.toLongLong(&isNumber, 0);
        // A missing key reads as an empty string, which fails to parse and so keeps the default.
        // The cast keeps only the bits the field holds: "0x1FF" parses as 511, and a uint8_t field
        // gets 255.
        return isNumber ? static_cast<Number>(parsed) : defaultValue;
    }

    // "0,2,2,1" style lists of byte values; entries that are not numbers are dropped.
    QList<uint8_t> byteList(const char* key, const QList<uint8_t>& defaultValue) const
    {
        QList<uint8_t> values;
        for (const QString& entry : text(key, QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool isNumber = false;
            // Entries are trimmed, so "0, 2" reads as 0 and 2; the cast keeps the low byte, so
            // "258" becomes 2.
            const uint value = entry.trimmed().toUInt(&isNumber, 0);
            if (isNumber)
                values.append(static_cast<uint8_t>(value));
        }
        // An empty list can never be configured: a missing key, or a value such as "x,y" with no
        // valid entry, keeps the default.
        return values.isEmpty() ? defaultValue : values;
    }

    QStringList nameList(const char* key) const
    {
        QStringList names;
        for (const QString& entry : text(key, QString()).split(QLatin1Char(','), Qt::SkipEmptyParts))
            names.append(entry.trimmed());
        return names;
    }

private:
    QString m_path;
};

QString pathFrom(const QDir& folder, const QString& path)
{
    // Empty stays empty, which callers take as no file. A relative path is joined to the folder
    // and cleaned, so "pages/../a.ppm" in folder "/opt/drv" becomes "/opt/drv/a.ppm"; an absolute
    // path is only cleaned.
    return path.isEmpty() ? QString() : QDir::cleanPath(folder.absoluteFilePath(path));
}

} // namespace

DriverSettings readDriverSettings(const QString& folder, const QString& fileName)
{
    const QDir directory(folder);
    const SettingsFile file(directory.filePath(fileName));
    DriverSettings settings;

    settings.model = file.text("Model", settings.model);
    settings.sourceFlags = file.number("SourceFlags", settings.sourceFlags);
    settings.modeFlags = file.number("ModeFlags", settings.modeFlags);
    settings.pixelAlign = file.number("PixelAlign", settings.pixelAlign);
    settings.maxWidth = file.number("MaxWidth", settings.maxWidth);
    settings.minimumResolution = file.number("MinResolution", settings.minimumResolution);
    settings.maximumResolution = file.number("MaxResolution", settings.maximumResolution);

    settings.lampStatus = file.byteList("LampStatus", settings.lampStatus);
    settings.feederPaper = file.byteList("FeederPaper", settings.feederPaper);

    settings.failingEntryPoints = file.nameList("Fail");
    settings.failFromCall = file.number("FailFromCall", settings.failFromCall);
    settings.failCalls = file.number("FailCalls", settings.failCalls);
    settings.failAtLine = file.number("FailAtLine", settings.failAtLine);

    settings.statusAddress = file.number("StatusAddress", settings.statusAddress);
    settings.statusType = file.number("StatusType", settings.statusType);
    settings.statusScanMode = file.number("StatusScanMode", settings.statusScanMode);
    settings.statusErrorCode = file.number("StatusErrorCode", settings.statusErrorCode);

    settings.operationFlag = file.number("OperationFlag", settings.operationFlag);
    settings.readDelay = file.number("ReadDelay", settings.readDelay);

    const QString page = file.text("Page", QString());
    // Any spelling of "chart" leaves pagePath empty, as an empty value does through pathFrom.
    if (page.compare(QLatin1String("chart"), Qt::CaseInsensitive) != 0)
        settings.pagePath = pathFrom(directory, page);
    settings.profilePath = pathFrom(directory, file.text("Profile", QString()));
    settings.logPath = pathFrom(directory, file.text("LogFile", QString()));
    return settings;
}

} // namespace tintovar::sample_driver
