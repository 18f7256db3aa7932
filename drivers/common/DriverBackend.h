#pragma once

#include <QString>

#include <cstdint>

// What stands behind a driver library's C entry points. Each driver library
// implements one backend and defines driverBackend(); the entry points in
// DriverExports.cpp forward every call to it. Each method serves the entry
// point of the same name and returns that entry point's result.
namespace tintovar::drivers {

class DriverBackend {
public:
    virtual ~DriverBackend() = default;

    virtual int32_t initializeDriver() = 0;
    virtual int32_t initializeScanner() = 0;
    virtual int32_t getScannerAbility(uint8_t* record) = 0;
    virtual int32_t getScannerAbilityEx(uint8_t* record) = 0;
    virtual int32_t getADFStatus(uint8_t* paper) = 0;
    virtual int32_t getADFStatusEx(uint8_t* paper, uint8_t* feederStatus) = 0;
    virtual int32_t setScanParameter(const uint8_t* record) = 0;
    virtual int32_t setGammaTable(const uint8_t* table, int32_t channel, int32_t length) = 0;
    virtual int32_t startScan() = 0;
    virtual int32_t readScan(uint8_t* destination, uint32_t byteCount) = 0;
    virtual int32_t readScanEx(uint8_t* destination, uint32_t byteCount, uint32_t* bytesWritten) = 0;
    virtual int32_t stopScan() = 0;
    virtual int32_t terminateDriver() = 0;
    virtual int32_t getScannerStatusProc(uint8_t* status) = 0;
    virtual int32_t getScannerStatusEx(uint8_t* address, uint8_t* type, uint8_t* scanMode,
                                       int32_t* errorCode) = 0;
    virtual int32_t startScanJob() = 0;
    virtual int32_t endScanJob() = 0;
    virtual int32_t selectDevice(int32_t deviceIndex) = 0;
    virtual int32_t getLightStatus(uint8_t* status) = 0;
    virtual int32_t lampOn() = 0;
    virtual int32_t generalOperation(int32_t operation, int32_t request, int32_t parameter,
                                     int32_t option, uint8_t* data) = 0;
};

// The library's one backend, made at the first call. Defined by each driver.
DriverBackend& driverBackend();

// The folder the driver library was loaded from, where its settings lie.
QString driverLibraryFolder();

} // namespace tintovar::drivers
