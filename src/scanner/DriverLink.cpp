/*
 * Loads a scanner driver library, looks its exports up into a DriverEntryPoints table and runs the
 * driver's start-up sequence. LoadDriver must succeed before InitDriver, which calls
 * InitializeDriver, then InitializeScanner (asked at most twice), then the two ability queries
 * that fill the records the link holds. Failures return false and leave a reason in m_errorText
 * instead of throwing. Both close paths end in Free, which drops the entry points before unloading
 * the library.
 */
#include "scanner/DriverLink.h"

#include <type_traits>

namespace tintovar::scanner {

namespace {

// Looks one export up into its pointer. The check ties the pointer's type to the
// export's declaration in DriverApi.h, so the two cannot drift apart.
#define TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, name)                                    \
    do {                                                                                           \
        static_assert(std::is_same_v<decltype(&::name), decltype((entryPoints).m_pfn##name)>);     \
        (entryPoints).m_pfn##name = (library).resolve<decltype((entryPoints).m_pfn##name)>(#name); \
    } while (false)

// Looks up all 21 exports in the order DriverApi.h lists them. This step requires none of them;
// the callers decide which ones must exist.
DriverEntryPoints resolveEntryPoints(const platform::SharedLibrary& library)
{
    DriverEntryPoints entryPoints;
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, InitializeDriver);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, InitializeScanner);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, GetScannerAbility);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, GetScannerAbilityEx);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, GetADFStatus);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, GetADFStatusEx);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, SetScanParameter);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, SetGammaTable);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, StartScan);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, ReadScan);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, ReadScanEx);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, StopScan);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, TerminateDriver);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, GetScannerStatusProc);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, GetScannerStatusEx);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, StartScanJob);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, EndScanJob);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, SelectDevice);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, GetLightStatus);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, LampOn);
    TINTOVAR_RESOLVE_ENTRY_POINT(library, entryPoints, GeneralOperation);
    return entryPoints;
}

#undef TINTOVAR_RESOLVE_ENTRY_POINT

} // namespace

bool DriverLink::LoadDriver(const QString& driverPath)
{
    // Freeing first means a second LoadDriver never keeps the old library's pointers. Zeroing the
    // records means a later failure cannot leave the previous driver's abilities visible.
    Free();
    m_scannerAbility.clear();
    m_scannerAbilityEx.clear();
    m_errorText.clear();

    if (!m_library.load(driverPath)) {
        m_errorText = m_library.errorText();
        // When the library gives no reason, the path at least names the driver that failed.
        if (m_errorText.isEmpty())
            m_errorText = QStringLiteral("cannot load %1").arg(driverPath);
        return false;
    }

    m_entryPoints = resolveEntryPoints(m_library);
    // Only InitializeDriver is checked here. Any other missing export shows up later as a call
    // that returns 0.
    if (!provides(&DriverEntryPoints::m_pfnInitializeDriver)) {
        m_errorText = QStringLiteral("%1 lacks the entry point InitializeDriver").arg(driverPath);
        // Unloading here means a failed load never leaves isLoaded() true.
        Free();
        return false;
    }
    return true;
}

bool DriverLink::InitDriver()
{
    m_errorText.clear();
    if (!isLoaded()) {
        m_errorText = QStringLiteral("no driver is loaded");
        return false;
    }

    // LoadDriver made sure this pointer exists, so a 0 here is the driver's own refusal.
    if (call(&DriverEntryPoints::m_pfnInitializeDriver) == 0) {
        m_errorText = QStringLiteral("InitializeDriver failed");
        return false;
    }

    // Checked on its own so the error names the missing export instead of reporting two failed
    // calls.
    if (!provides(&DriverEntryPoints::m_pfnInitializeScanner)) {
        m_errorText = QStringLiteral("the driver lacks the entry point InitializeScanner");
        return false;
    }
    // A scanner that is still waking up may refuse the first request.
    if (call(&DriverEntryPoints::m_pfnInitializeScanner) == 0
        && call(&DriverEntryPoints::m_pfnInitializeScanner) == 0) {
        // Reached only when both calls return 0. A success on the second try outweighs the first
        // refusal.
        m_errorText = QStringLiteral("InitializeScanner failed twice");
        return false;
    }

    // Nothing reads this record, so a driver without it is still usable.
    call(&DriverEntryPoints::m_pfnGetScannerAbility, m_scannerAbility.data());

    // The extended record is required, but its return value is ignored. A driver that returns 0
    // still passes, leaving whatever bytes it wrote into the zeroed record.
    if (!provides(&DriverEntryPoints::m_pfnGetScannerAbilityEx)) {
        m_errorText = QStringLiteral("the driver lacks the entry point GetScannerAbilityEx");
        return false;
    }
    call(&DriverEntryPoints::m_pfnGetScannerAbilityEx, m_scannerAbilityEx.data());
    return true;
}

void DriverLink::TerminateAndFree()
{
    // A driver without TerminateDriver is still unloaded, because call does nothing for a null
    // pointer.
    call(&DriverEntryPoints::m_pfnTerminateDriver);
    Free();
}

void DriverLink::Free()
{
    // The pointers go first: none of them may outlive the code they point into.
    m_entryPoints = {};
    m_library.unload();
}

} // namespace tintovar::scanner
