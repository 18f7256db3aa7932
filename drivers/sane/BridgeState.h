#pragma once

#include "common/DriverBackend.h"

#include "BridgeSettings.h"
#include "SaneDevice.h"
#include "common/CallLog.h"

#include "scanner/DriverRecords.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tintovar::sane_driver {

// Everything the bridge keeps between calls: libsane, the opened device, the
// page the program asked for and the frame being read. Each method serves the
// entry point of the same name and returns that entry point's result.
class BridgeState final : public drivers::DriverBackend {
public:
    // `folder` is where the library lies and where its settings are.
    explicit BridgeState(QString folder);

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
    // The device's frame as it is read, one device line per delivered line
    // until the device runs out. The device is read in large pieces: each
    // read can cost a trip through a pipe or over USB, whatever its size.
    struct ActiveScan {
        SANE_Parameters frame{};
        std::vector<uint8_t> deviceLine;
        std::vector<uint8_t> unread;  // read from the device, not yet in a line
        std::size_t unreadStart = 0;
        std::size_t unreadEnd = 0;
        int linesDelivered = 0;
        int deviceLinesRead = 0;
        bool deviceEnded = false;
    };

    // Remembers the status for GetScannerStatusEx and hands it on.
    SANE_Status track(SANE_Status status);
    bool isLogging() const;
    // Writes the call's log line, when there is a log, and hands on its result.
    int32_t finish(const char* entryPoint, const QString& arguments, int32_t result);
    int32_t refuse(const char* entryPoint, const QString& arguments = {});

    // A device option that section [Options] sets.
    struct ConfiguredOption {
        QString name;
        QString value;
    };
    std::vector<ConfiguredOption> configuredOptions() const;
    // Sets the options of section [Options] that the device has, each with
    // the type the device declares. They do not change the reported status.
    void applyConfiguredOptions();
    // `status` is empty for an option the device kept inactive.
    void logOption(const ConfiguredOption& option, std::optional<SANE_Status> status);
    SANE_Status chooseSource(uint8_t source);
    SANE_Status chooseColour();
    SANE_Status chooseResolution(const scanner::ScanParameterRecord& parameters, double& resolution);
    SANE_Status chooseArea(const scanner::ScanParameterRecord& parameters, double resolution);
    uint16_t sourceFlags() const;
    uint16_t maxWidth() const;

    int32_t deliverLine(const char* entryPoint, uint8_t* destination, uint32_t byteCount);
    bool deviceHasMoreLines() const;
    SANE_Status readDeviceLine(std::size_t& received);
    std::optional<bool> deviceFlag(const QByteArray& name, SANE_Status& status) const;

    QString m_folder;
    BridgeSettings m_settings;
    drivers::CallLog m_log;

    SaneLibrary m_sane;
    // Declared after m_sane, so the device is closed before libsane exits.
    SaneDevice m_device;
    DeviceIdentity m_identity;
    SANE_Status m_lastStatus = SANE_STATUS_GOOD;

    std::optional<scanner::ScanParameterRecord> m_parameters;
    std::optional<ActiveScan> m_scan;
};

} // namespace tintovar::sane_driver
