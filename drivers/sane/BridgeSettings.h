#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tintovar::sane_driver {

// "sane-driver.conf" beside the library; the keys are listed at the top of
// SaneDriver.cpp.
inline constexpr const char* kSettingsFileName = "sane-driver.conf";

struct BridgeSettings {
    QByteArray device;  // empty: the first device libsane finds
    QByteArray lampOption = "lamp-switch";
    QByteArray paperOption = "page-loaded";
    QString logPath;    // empty: calls are not recorded
    QString path;       // the settings file itself, for option lookups
};

// Reads the file in `folder`; a missing file or key keeps the default.
BridgeSettings readBridgeSettings(const QString& folder);

// Section [Options] of the settings file as it is when this is made: the
// values it gives device options. The file is read once, however many of the
// device's options are looked up.
class ConfiguredOptions {
public:
    explicit ConfiguredOptions(const BridgeSettings& settings);

    // The value for the device option `name`; nothing when the section does
    // not name it.
    std::optional<QString> value(const QString& name) const;

private:
    QByteArray m_contents;
};

} // namespace tintovar::sane_driver
