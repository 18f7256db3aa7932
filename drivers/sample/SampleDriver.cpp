/*
 * The sample scanner driver: a scanner simulated in software, so the program
 * can be tried and tested without hardware. It exports every entry point of
 * scanner/DriverApi.h.
 *
 * Its behaviour comes from "sample-driver.conf", a profile file in the folder
 * the library was loaded from, section [Driver]. The file is read at the first
 * call (normally InitializeDriver) and again at the first call after
 * TerminateDriver. Every key is optional; numbers are decimal or 0x hex; paths
 * are taken from the driver's folder.
 *
 *   Model=Tintovar Sample Scanner
 *       written, NUL-terminated, into the 44-byte ability record
 *   SourceFlags=0x80
 *       0x80 flatbed only, 0xA0 flatbed and document feeder, 0 feeder only
 *   ModeFlags=0x20      PixelAlign=8      MaxWidth=2550
 *       the other fields of the extended ability record
 *   LampStatus=1
 *       what GetLightStatus reports, one value per call, the last repeating:
 *       "0,2,2,1" is off, warming, warming, then ready for good
 *   FeederPaper=1
 *       what GetADFStatus reports, as a list like LampStatus: 1 paper, 0 empty
 *   Fail=
 *       entry points that return 0, comma-separated: "StartScan"
 *   FailCalls=0
 *       only the first N calls of each listed entry point fail; 0: every call
 *   FailAtLine=0
 *       with Fail=ReadScan: the first line, counted from 0, whose read fails
 *   StatusAddress=0   StatusType=0   StatusScanMode=0   StatusErrorCode=0
 *       what GetScannerStatusEx reports
 *   OperationFlag=0
 *       the byte GeneralOperation writes to its data pointer
 *   Page=chart
 *       "chart" or nothing: the built-in test chart; otherwise a binary PPM
 *       file, stretched to the requested page
 *   LogFile=
 *       records every call, one line each, "Name key=value ... result=N":
 *       records and tables in lowercase hex, ReadScan as line and byte count
 *
 * Like a real driver it serves nothing before InitializeDriver has succeeded,
 * takes only 24-bit scan parameters, and reads only between StartScan and
 * StopScan. ReadScan hands out the page as one stream of RGB bytes, exactly
 * the number asked for, and fails once the page has too few bytes left. The
 * gamma tables of channels 1 to 3 are applied to red, green and blue.
 */
#include "DriverState.h"

#include "scanner/DriverApi.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace {

using tintovar::sample_driver::DriverState;

// The folder this library was loaded from, where its settings file lies.
QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&InitializeDriver), &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// A C interface keeps its state somewhere; here it is one object, made at the
// first call.
DriverState& driver()
{
    static DriverState state(libraryFolder());
    return state;
}

} // namespace

extern "C" {

int32_t InitializeDriver(void)
{
    return driver().initializeDriver();
}

int32_t InitializeScanner(void)
{
    return driver().initializeScanner();
}

int32_t GetScannerAbility(uint8_t* record44)
{
    return driver().getScannerAbility(record44);
}

int32_t GetScannerAbilityEx(uint8_t* record142)
{
    return driver().getScannerAbilityEx(record142);
}

int32_t GetADFStatus(uint8_t* paper)
{
    return driver().getADFStatus(paper);
}

int32_t GetADFStatusEx(uint8_t* paper, uint8_t* feederStatus)
{
    return driver().getADFStatusEx(paper, feederStatus);
}

int32_t SetScanParameter(uint8_t* record69)
{
    return driver().setScanParameter(record69);
}

int32_t SetGammaTable(uint8_t* table, int32_t channel, int32_t length)
{
    return driver().setGammaTable(table, channel, length);
}

int32_t StartScan(void)
{
    return driver().startScan();
}

// The flag byte means nothing to this scanner.
int32_t ReadScan(uint8_t* /*flag*/, uint8_t* destination, uint32_t byteCount)
{
    return driver().readScan(destination, byteCount);
}

int32_t ReadScanEx(uint8_t* /*flag*/, uint8_t* destination, uint32_t byteCount, uint32_t* bytesWritten)
{
    return driver().readScanEx(destination, byteCount, bytesWritten);
}

int32_t StopScan(void)
{
    return driver().stopScan();
}

int32_t TerminateDriver(void)
{
    return driver().terminateDriver();
}

int32_t GetScannerStatusProc(uint8_t* status)
{
    return driver().getScannerStatusProc(status);
}

int32_t GetScannerStatusEx(uint8_t* address, uint8_t* type, uint8_t* scanMode, int32_t* errorCode)
{
    return driver().getScannerStatusEx(address, type, scanMode, errorCode);
}

int32_t StartScanJob(void)
{
    return driver().startScanJob();
}

int32_t EndScanJob(void)
{
    return driver().endScanJob();
}

int32_t SelectDevice(int32_t deviceIndex)
{
    return driver().selectDevice(deviceIndex);
}

int32_t GetLightStatus(uint8_t* status)
{
    return driver().getLightStatus(status);
}

int32_t LampOn(void)
{
    return driver().lampOn();
}

int32_t GeneralOperation(int32_t operation, int32_t request, int32_t parameter, int32_t option,
                         uint8_t* data)
{
    return driver().generalOperation(operation, request, parameter, option, data);
}

} // extern "C"
