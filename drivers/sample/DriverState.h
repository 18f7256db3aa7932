#pragma once

#include "common/DriverBackend.h"

#include "common/CallLog.h"
#include "DriverSettings.h"
#include "ScanPage.h"
#include "SensorProfile.h"

#include "scanner/DriverRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tintovar::sample_driver {

// Hands out one value per call; once the list is used up its last value repeats.
class ValueSequence {
public:
    ValueSequence() = default;
    explicit ValueSequence(QList<uint8_t> values) : m_values(std::move(values)) {}

    uint8_t next();

private:
    QList<uint8_t> m_values;
    qsizetype m_position = 0;
};

// Everything the sample scanner remembers between calls. Each method serves
// the entry point of the same name and returns that entry point's result.
class DriverState final : public drivers::DriverBackend {
public:
    // `folder` is where the driver library lies and where its settings are.
    explicit DriverState(QString folder);

    int32_t initializeDriver() override;
    int32_t initializeScanner() override;
    int32_t getScannerAbility(uint8_t* record) override;
    int32_t getScannerAbilityEx(uint8_t* record) override;
    int32_t getADFStatus(uint8_t* paper) override;
    int32_t getADFStatusEx(uint8_t* paper, uint8_t* feederStatus) override;
    int32_t setScanParameter(const uint8_t* record) override;
    int32_t setGammaTable(const uint8_t* table, int32_t channel, int32_t length) override;
    int32_t startScan() override;
    int32_t readScan(uint8_t* destination, uint32_t byteCount) override;
    int32_t readScanEx(uint8_t* destination, uint32_t byteCount, uint32_t* bytesWritten) override;
    int32_t stopScan() override;
    int32_t terminateDriver() override;
    int32_t getScannerStatusProc(uint8_t* status) override;
    int32_t getScannerStatusEx(uint8_t* address, uint8_t* type, uint8_t* scanMode, int32_t* errorCode) override;
    int32_t startScanJob() override;
    int32_t endScanJob() override;
    int32_t selectDevice(int32_t deviceIndex) override;
    int32_t getLightStatus(uint8_t* status) override;
    int32_t lampOn() override;
    int32_t generalOperation(int32_t operation, int32_t request, int32_t parameter, int32_t option,
                             uint8_t* data) override;

private:
    using GammaTable = std::array<uint8_t, 256>;

    // The settings are read at the first call after loading or TerminateDriver,
    // so the call counters of one session run on across failed initialisations.
    void loadSettingsOnce();
    // Whether the settings make this call fail; counts the calls of listed entry points.
    bool configuredToFail(const char* entryPoint);
    // Until InitializeDriver has succeeded a driver serves nothing else.
    bool refuses(const char* entryPoint);
    int32_t finish(const char* entryPoint, const QString& arguments, int32_t result);

    int32_t readPage(const char* entryPoint, uint8_t* destination, uint32_t byteCount);
    // Makes m_line hold page line `line`, through the scan's gamma tables.
    void drawLine(int line);
    bool acceptsResolution(int resolution) const;
    void resetSession();

    QString m_folder;
    bool m_settingsLoaded = false;
    DriverSettings m_settings;
    drivers::CallLog m_log;
    QHash<QString, int> m_listedCalls;

    bool m_driverReady = false;
    ValueSequence m_lampStatus;
    ValueSequence m_feederPaper;
    std::optional<scanner::ScanParameterRecord> m_parameters;
    std::array<GammaTable, 3> m_gammaTables{};
    // Set while a scan runs: the page, the tables it started with, and the
    // line last drawn.
    std::optional<ScanPage> m_page;
    std::array<GammaTable, 3> m_scanGammaTables{};
    std::optional<SensorProfile> m_sensor;  // for the session; empty: the page's colours as they are
    std::vector<uint8_t> m_line;
    int m_lineDrawn = -1;
    std::size_t m_readPosition = 0;
};

} // namespace tintovar::sample_driver
