// The driver interface's C entry points, each handing its call to the
// library's backend.
#include "common/DriverBackend.h"

#include "scanner/DriverApi.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace tintovar::drivers {

// dladdr is asked about InitializeDriver, which is defined in this library, so it names the shared
// object that holds this code rather than the program that loaded it. The result is that file's
// absolute folder, or an empty string when dladdr fails or gives no file name.
QString driverLibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&InitializeDriver), &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace tintovar::drivers

extern "C" {

// Every entry point calls driverBackend(), so whichever entry point comes first makes the backend.
// Each result is returned unchanged.
int32_t InitializeDriver(void)
{
    return tintovar::drivers::driverBackend().initializeDriver();
}

int32_t InitializeScanner(void)
{
    return tintovar::drivers::driverBackend().initializeScanner();
}

// Pointers are passed on without any null or size check, so any such check happens in the backend.
int32_t GetScannerAbility(uint8_t* record44)
{
    return tintovar::drivers::driverBackend().getScannerAbility(record44);
}

int32_t GetScannerAbilityEx(uint8_t* record142)
{
    return tintovar::drivers::driverBackend().getScannerAbilityEx(record142);
}

int32_t GetADFStatus(uint8_t* paper)
{
    return tintovar::drivers::driverBackend().getADFStatus(paper);
}

int32_t GetADFStatusEx(uint8_t* paper, uint8_t* feederStatus)
{
    return tintovar::drivers::driverBackend().getADFStatusEx(paper, feederStatus);
}

// The backend takes the record as a const pointer, so on this path the record is only read.
int32_t SetScanParameter(uint8_t* record69)
{
    return tintovar::drivers::driverBackend().setScanParameter(record69);
}

// The table is likewise handed on as const, and channel and length are passed on without checking.
int32_t SetGammaTable(uint8_t* table, int32_t channel, int32_t length)
{
    return tintovar::drivers::driverBackend().setGammaTable(table, channel, length);
}

int32_t StartScan(void)
{
    return tintovar::drivers::driverBackend().startScan();
}

// The flag byte means nothing to the backends.
int32_t ReadScan(uint8_t* /*flag*/, uint8_t* destination, uint32_t byteCount)
{
    return tintovar::drivers::driverBackend().readScan(destination, byteCount);
}

// The flag is dropped here too, and bytesWritten is passed through as it is.
int32_t ReadScanEx(uint8_t* /*flag*/, uint8_t* destination, uint32_t byteCount, uint32_t* bytesWritten)
{
    return tintovar::drivers::driverBackend().readScanEx(destination, byteCount, bytesWritten);
}

int32_t StopScan(void)
{
    return tintovar::drivers::driverBackend().stopScan();
}

int32_t TerminateDriver(void)
{
    return tintovar::drivers::driverBackend().terminateDriver();
}

int32_t GetScannerStatusProc(uint8_t* status)
{
    return tintovar::drivers::driverBackend().getScannerStatusProc(status);
}

int32_t GetScannerStatusEx(uint8_t* address, uint8_t* type, uint8_t* scanMode, int32_t* errorCode)
{
    return tintovar::drivers::driverBackend().getScannerStatusEx(address, type, scanMode, errorCode);
}

int32_t StartScanJob(void)
{
    return tintovar::drivers::driverBackend().startScanJob();
}

int32_t EndScanJob(void)
{
    return tintovar::drivers::driverBackend().endScanJob();
}

int32_t SelectDevice(int32_t deviceIndex)
{
    return tintovar::drivers::driverBackend().selectDevice(deviceIndex);
}

int32_t GetLightStatus(uint8_t* status)
{
    return tintovar::drivers::driverBackend().getLightStatus(status);
}

int32_t LampOn(void)
{
    return tintovar::drivers::driverBackend().lampOn();
}

// All five arguments are passed on in the same order.
int32_t GeneralOperation(int32_t operation, int32_t request, int32_t parameter, int32_t option,
                         uint8_t* data)
{
    return tintovar::drivers::driverBackend().generalOperation(operation, request, parameter, option, data);
}

} // extern "C"
