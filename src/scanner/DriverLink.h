#pragma once

#include "platform/SharedLibrary.h"
#include "platform/VectorState.h"
#include "scanner/DriverApi.h"
#include "scanner/DriverRecords.h"

#include <QString>

#include <cstdint>
#include <utility>

namespace tintovar::scanner {

// One pointer per driver export, null when the driver lacks it.
struct DriverEntryPoints {
    InitializeDriverFunction m_pfnInitializeDriver = nullptr;
    InitializeScannerFunction m_pfnInitializeScanner = nullptr;
    GetScannerAbilityFunction m_pfnGetScannerAbility = nullptr;
    GetScannerAbilityExFunction m_pfnGetScannerAbilityEx = nullptr;
    GetADFStatusFunction m_pfnGetADFStatus = nullptr;
    GetADFStatusExFunction m_pfnGetADFStatusEx = nullptr;
    SetScanParameterFunction m_pfnSetScanParameter = nullptr;
    SetGammaTableFunction m_pfnSetGammaTable = nullptr;
    StartScanFunction m_pfnStartScan = nullptr;
    ReadScanFunction m_pfnReadScan = nullptr;
    ReadScanExFunction m_pfnReadScanEx = nullptr;
    StopScanFunction m_pfnStopScan = nullptr;
    TerminateDriverFunction m_pfnTerminateDriver = nullptr;
    GetScannerStatusProcFunction m_pfnGetScannerStatusProc = nullptr;
    GetScannerStatusExFunction m_pfnGetScannerStatusEx = nullptr;
    StartScanJobFunction m_pfnStartScanJob = nullptr;
    EndScanJobFunction m_pfnEndScanJob = nullptr;
    SelectDeviceFunction m_pfnSelectDevice = nullptr;
    GetLightStatusFunction m_pfnGetLightStatus = nullptr;
    LampOnFunction m_pfnLampOn = nullptr;
    GeneralOperationFunction m_pfnGeneralOperation = nullptr;
};

// The loaded scanner driver: its library, its entry points and the two ability
// records it reports at initialisation. Destroying the link unloads the library
// without TerminateDriver, as the window-destruction path does.
class DriverLink {
public:
    // Unloads any driver held, then loads the library and resolves its entry
    // points. False when the library cannot be loaded or lacks InitializeDriver;
    // the library is then unloaded and errorText() says why.
    bool LoadDriver(const QString& driverPath);

    // Initialises driver and scanner and reads the ability records. A scanner
    // that refuses InitializeScanner once is asked again, and the second answer
    // decides. An entry point that a step needs and the driver lacks fails that
    // step; GetScannerAbility is optional and, when missing, ability() stays zero.
    bool InitDriver();

    // The close path: TerminateDriver (when exported), then unload.
    void TerminateAndFree();
    // The window-destruction path: unload without TerminateDriver.
    void Free();

    bool isLoaded() const { return m_library.isLoaded(); }
    // Why the last LoadDriver or InitDriver failed; not meant for the user.
    const QString& errorText() const { return m_errorText; }

    const ScannerAbilityRecord& ability() const { return m_scannerAbility; }
    const ScannerAbilityExRecord& abilityEx() const { return m_scannerAbilityEx; }
    const DriverEntryPoints& entryPoints() const { return m_entryPoints; }

    template <typename Function>
    bool provides(Function DriverEntryPoints::*entryPoint) const
    {
        return m_entryPoints.*entryPoint != nullptr;
    }

    // Calls an entry point, or returns 0 (the driver's failure value) when the
    // driver lacks it, so a missing export reads as a failing call.
    template <typename Function, typename... Arguments>
    int32_t call(Function DriverEntryPoints::*entryPoint, Arguments&&... arguments) const
    {
        const Function function = m_entryPoints.*entryPoint;
        if (function == nullptr)
            return 0;
        platform::clearUpperVectorHalves();
        return function(std::forward<Arguments>(arguments)...);
    }

private:
    platform::SharedLibrary m_library;
    DriverEntryPoints m_entryPoints;
    ScannerAbilityRecord m_scannerAbility;
    ScannerAbilityExRecord m_scannerAbilityEx;
    QString m_errorText;
};

} // namespace tintovar::scanner
