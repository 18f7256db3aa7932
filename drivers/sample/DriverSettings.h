#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tintovar::sample_driver {

// How the sample scanner behaves, as sample-driver.conf describes it. The keys
// and their defaults are listed at the top of SampleDriver.cpp.
struct DriverSettings {
    QString model = QStringLiteral("Tintovar Sample Scanner");
    uint16_t sourceFlags = 0x80;
    uint8_t modeFlags = 0x20;
    uint8_t pixelAlign = 8;
    uint16_t maxWidth = 2550;
    // The resolutions, in dots per inch, that SetScanParameter accepts.
    int minimumResolution = 50;
    int maximumResolution = 1200;

    QList<uint8_t> lampStatus{1};
    QList<uint8_t> feederPaper{1};

    QStringList failingEntryPoints;
    int failFromCall = 1;  // the first call that fails, counted from 1
    int failCalls = 0;     // how many calls fail from there on; 0: every call
    int failAtLine = 0;  // ReadScan: first failing line, counted from 0

    uint8_t statusAddress = 0;
    uint8_t statusType = 0;
    uint8_t statusScanMode = 0;
    int32_t statusErrorCode = 0;

    uint8_t operationFlag = 0;

    int readDelay = 0;  // milliseconds each ReadScan takes, as a slow scanner's do

    QString pagePath;  // empty: the built-in test chart
    QString profilePath;  // the sensor's ICC profile; empty: the page's colours as they are
    QString logPath;   // empty: calls are not recorded
};

// Reads `fileName` in `folder`; relative paths in it are taken from `folder`.
// A missing file or key keeps the default.
DriverSettings readDriverSettings(const QString& folder, const QString& fileName);

} // namespace tintovar::sample_driver
