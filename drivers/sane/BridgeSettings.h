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

// The value section [Options] gives the device option `name`; nothing when the
// section does not name it.
std::optional<QString> configuredOptionValue(const BridgeSettings& settings, const QString& name);

} // namespace tintovar::sane_driver
