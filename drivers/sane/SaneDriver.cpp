/*
 * The SANE scanner driver: the program's driver interface on top of libsane,
 * so that any scanner SANE supports can be chosen, previewed and tuned. It
 * exports every entry point of scanner/DriverApi.h.
 *
 * Its settings come from "sane-driver.conf", a profile file in the folder the
 * library was loaded from, read at every InitializeDriver.
 *
 * Section [Sane], every key optional:
 *   Device=
 *       the SANE device name, as `scanimage -L` lists it ("test:0");
 *       empty: the first device libsane finds
 *   LampOption=lamp-switch
 *       a BOOL device option that tells whether the lamp is on. GetLightStatus
 *       reports "off" while it says no, and LampOn sets it; a device without
 *       it reports its lamp ready
 *   PaperOption=page-loaded
 *       a BOOL device option that tells whether the feeder holds paper; a
 *       device without it is taken to hold paper
 *   LogFile=
 *       records every call, one line each, "Name key=value ... status=S result=N",
 *       S being the SANE status after the call; texts are percent-encoded
 *
 * Section [Options]: any device option by its SANE name, set with the type
 * the device declares: yes/no for BOOL, decimal numbers for INT and FIXED
 * (comma-separated for arrays), the text for STRING. They are set when the
 * device opens and again after the bridge's own settings at every
 * SetScanParameter, so they take precedence:
 *   [Options]
 *   test-picture=Color pattern
 *   read-return-value=SANE_STATUS_JAMMED
 *
 * libsane finds its backends through dll.conf in the folders SANE_CONFIG_DIR
 * names; the program's run script points it at the project's own folder.
 *
 * For each page the bridge sets colour mode at 8 bits, the resolution the
 * device offers nearest the record's, the area from the record's Left, Top,
 * Width and Length, and the flatbed or feeder as the record's Source asks.
 * ReadScan hands out one line of the record's PixelsPerLine RGB pixels per
 * call: the device's line cut or padded with white, and white lines once the
 * device's own page has ended. GetScannerStatusEx reports the last SANE status
 * as its error code.
 */
#include "BridgeState.h"

#include "scanner/DriverApi.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace {

using tintovar::sane_driver::BridgeState;

// The folder this library was loaded from, where its settings file lies.
QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&InitializeDriver), &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// A C interface keeps its state somewhere; here it is one object, made at the
// first call. Unloading the library destroys it, which closes the device and
// libsane when the program unloads without TerminateDriver.
BridgeState& bridge()
{
    static BridgeState state(libraryFolder());
    return state;
}

} // namespace

extern "C" {

int32_t InitializeDriver(void)
{
    return bridge().initializeDriver();
}

int32_t InitializeScanner(void)
{
    return bridge().initializeScanner();
}

int32_t GetScannerAbility(uint8_t* record44)
{
    return bridge().getScannerAbility(record44);
}

int32_t GetScannerAbilityEx(uint8_t* record142)
{
    return bridge().getScannerAbilityEx(record142);
}

int32_t GetADFStatus(uint8_t* paper)
{
    return bridge().getADFStatus(paper);
}

int32_t GetADFStatusEx(uint8_t* paper, uint8_t* feederStatus)
{
    return bridge().getADFStatusEx(paper, feederStatus);
}

int32_t SetScanParameter(uint8_t* record69)
{
    return bridge().setScanParameter(record69);
}

int32_t SetGammaTable(uint8_t* table, int32_t channel, int32_t length)
{
    return bridge().setGammaTable(table, channel, length);
}

int32_t StartScan(void)
{
    return bridge().startScan();
}

// The flag byte means nothing to a SANE device.
int32_t ReadScan(uint8_t* /*flag*/, uint8_t* destination, uint32_t byteCount)
{
    return bridge().readScan(destination, byteCount);
}

int32_t ReadScanEx(uint8_t* /*flag*/, uint8_t* destination, uint32_t byteCount, uint32_t* bytesWritten)
{
    return bridge().readScanEx(destination, byteCount, bytesWritten);
}

int32_t StopScan(void)
{
    return bridge().stopScan();
}

int32_t TerminateDriver(void)
{
    return bridge().terminateDriver();
}

int32_t GetScannerStatusProc(uint8_t* status)
{
    return bridge().getScannerStatusProc(status);
}

int32_t GetScannerStatusEx(uint8_t* address, uint8_t* type, uint8_t* scanMode, int32_t* errorCode)
{
    return bridge().getScannerStatusEx(address, type, scanMode, errorCode);
}

int32_t StartScanJob(void)
{
    return bridge().startScanJob();
}

int32_t EndScanJob(void)
{
    return bridge().endScanJob();
}

int32_t SelectDevice(int32_t deviceIndex)
{
    return bridge().selectDevice(deviceIndex);
}

int32_t GetLightStatus(uint8_t* status)
{
    return bridge().getLightStatus(status);
}

int32_t LampOn(void)
{
    return bridge().lampOn();
}

int32_t GeneralOperation(int32_t operation, int32_t request, int32_t parameter, int32_t option,
                         uint8_t* data)
{
    return bridge().generalOperation(operation, request, parameter, option, data);
}

} // extern "C"
