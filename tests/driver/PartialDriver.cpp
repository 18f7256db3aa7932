// A driver that exports only the entry points its build names, to see how the
// link treats a library that lacks the others.
#include "PartialDriver.h"

#include "scanner/DriverApi.h"
#include "scanner/DriverRecords.h"

#include <cstring>

using namespace tintovar::test::partial_driver;

extern "C" {

#ifdef EXPORTS_InitializeDriver
int32_t InitializeDriver(void)
{
    return 1;
}
#endif

#ifdef EXPORTS_InitializeScanner
int32_t InitializeScanner(void)
{
    return 1;
}
#endif

#ifdef EXPORTS_GetScannerAbility
int32_t GetScannerAbility(uint8_t* record44)
{
    tintovar::scanner::ScannerAbilityRecord ability;
    ability.setByte(0, kAbilityMarker);
    std::memcpy(record44, ability.data(), ability.size);
    return 1;
}
#endif

#ifdef EXPORTS_GetScannerAbilityEx
int32_t GetScannerAbilityEx(uint8_t* record142)
{
    tintovar::scanner::ScannerAbilityExRecord ability;
    ability.setMaxWidth(kMaxWidthMarker);
    std::memcpy(record142, ability.data(), ability.size);
    return 1;
}
#endif

#ifdef EXPORTS_TerminateDriver
int32_t TerminateDriver(void)
{
    return 1;
}
#endif

} // extern "C"
