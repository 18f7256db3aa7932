/*
 * The scanner driver's C interface: what a vendor's driver library exports and
 * what the program looks up in it by name.
 *
 * Every entry point has C linkage and returns a 32-bit integer, 0 meaning
 * failure. Records are passed as byte pointers; their little-endian layouts
 * are in DriverRecords.h (44-byte ability record, 142-byte extended ability
 * record, 69-byte scan parameter record).
 *
 * The export names are the function names declared below. A driver defines
 * them; the program never calls them directly but resolves them by name into
 * pointers of the matching ...Function type, in the order they are listed.
 * Only InitializeDriver is mandatory: the program treats every other missing
 * export as a call that failed.
 *
 * The program never calls SelectDevice, GetScannerStatusProc, GetADFStatusEx or
 * ReadScanEx. Their signatures here are this interface's own choice (the plain
 * call plus one extra output where an "Ex" form suggests it) so that a driver
 * can still export them with a fixed type.
 */
#ifndef TINTOVAR_SCANNER_DRIVER_API_H
#define TINTOVAR_SCANNER_DRIVER_API_H

#include <stdint.h>

/* Only the entry points are visible outside a driver built with hidden
 * visibility by default. */
#if defined(__GNUC__)
#define TINTOVAR_DRIVER_EXPORT __attribute__((visibility("default")))
#else
#define TINTOVAR_DRIVER_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes of the records exchanged with the driver. */
#define TINTOVAR_SCANNER_ABILITY_SIZE 44
#define TINTOVAR_SCANNER_ABILITY_EX_SIZE 142
#define TINTOVAR_SCAN_PARAMETER_SIZE 69

/* Number of entry points, all listed below. */
#define TINTOVAR_DRIVER_ENTRY_POINT_COUNT 21

/* Non-zero when the driver is ready for the scanner. */
typedef int32_t (*InitializeDriverFunction)(void);
/* Non-zero when the scanner is ready. */
typedef int32_t (*InitializeScannerFunction)(void);
/* Fills the 44-byte ability record. */
typedef int32_t (*GetScannerAbilityFunction)(uint8_t* record44);
/* Fills the 142-byte extended ability record. */
typedef int32_t (*GetScannerAbilityExFunction)(uint8_t* record142);
/* Writes non-zero into *paper when the document feeder holds paper. */
typedef int32_t (*GetADFStatusFunction)(uint8_t* paper);
/* Never called by the program: as GetADFStatus, plus a feeder status byte. */
typedef int32_t (*GetADFStatusExFunction)(uint8_t* paper, uint8_t* feederStatus);
/* Non-zero when the driver accepts the 69-byte scan parameter record. */
typedef int32_t (*SetScanParameterFunction)(uint8_t* record69);
/* One tone table of `length` entries for channel 1 (red), 2 (green) or 3 (blue). */
typedef int32_t (*SetGammaTableFunction)(uint8_t* table, int32_t channel, int32_t length);
typedef int32_t (*StartScanFunction)(void);
/* Writes the next byteCount bytes of the page into destination. The program
 * does not read *flag. */
typedef int32_t (*ReadScanFunction)(uint8_t* flag, uint8_t* destination, uint32_t byteCount);
/* Never called by the program: as ReadScan, plus the number of bytes written. */
typedef int32_t (*ReadScanExFunction)(uint8_t* flag, uint8_t* destination, uint32_t byteCount,
                                      uint32_t* bytesWritten);
typedef int32_t (*StopScanFunction)(void);
typedef int32_t (*TerminateDriverFunction)(void);
/* Never called by the program: one scanner status byte. */
typedef int32_t (*GetScannerStatusProcFunction)(uint8_t* status);
/* The scanner's address, type and scan mode, and the error code of its last failure. */
typedef int32_t (*GetScannerStatusExFunction)(uint8_t* address, uint8_t* type, uint8_t* scanMode,
                                              int32_t* errorCode);
typedef int32_t (*StartScanJobFunction)(void);
typedef int32_t (*EndScanJobFunction)(void);
/* Never called by the program: chooses one of several attached scanners. */
typedef int32_t (*SelectDeviceFunction)(int32_t deviceIndex);
/* Writes the lamp state into *status: 0 off, 1 ready, 2 or 3 warming up. */
typedef int32_t (*GetLightStatusFunction)(uint8_t* status);
typedef int32_t (*LampOnFunction)(void);
/* A vendor request. The program sends (1, 21, 6, 1, flag) before a feeder scan:
 * a non-zero result with a non-zero *data means the driver centres the page itself. */
typedef int32_t (*GeneralOperationFunction)(int32_t operation, int32_t request, int32_t parameter,
                                            int32_t option, uint8_t* data);

TINTOVAR_DRIVER_EXPORT int32_t InitializeDriver(void);
TINTOVAR_DRIVER_EXPORT int32_t InitializeScanner(void);
TINTOVAR_DRIVER_EXPORT int32_t GetScannerAbility(uint8_t* record44);
TINTOVAR_DRIVER_EXPORT int32_t GetScannerAbilityEx(uint8_t* record142);
TINTOVAR_DRIVER_EXPORT int32_t GetADFStatus(uint8_t* paper);
TINTOVAR_DRIVER_EXPORT int32_t GetADFStatusEx(uint8_t* paper, uint8_t* feederStatus);
TINTOVAR_DRIVER_EXPORT int32_t SetScanParameter(uint8_t* record69);
TINTOVAR_DRIVER_EXPORT int32_t SetGammaTable(uint8_t* table, int32_t channel, int32_t length);
TINTOVAR_DRIVER_EXPORT int32_t StartScan(void);
TINTOVAR_DRIVER_EXPORT int32_t ReadScan(uint8_t* flag, uint8_t* destination, uint32_t byteCount);
TINTOVAR_DRIVER_EXPORT int32_t ReadScanEx(uint8_t* flag, uint8_t* destination, uint32_t byteCount,
                                          uint32_t* bytesWritten);
TINTOVAR_DRIVER_EXPORT int32_t StopScan(void);
TINTOVAR_DRIVER_EXPORT int32_t TerminateDriver(void);
TINTOVAR_DRIVER_EXPORT int32_t GetScannerStatusProc(uint8_t* status);
TINTOVAR_DRIVER_EXPORT int32_t GetScannerStatusEx(uint8_t* address, uint8_t* type, uint8_t* scanMode,
                                                  int32_t* errorCode);
TINTOVAR_DRIVER_EXPORT int32_t StartScanJob(void);
TINTOVAR_DRIVER_EXPORT int32_t EndScanJob(void);
TINTOVAR_DRIVER_EXPORT int32_t SelectDevice(int32_t deviceIndex);
TINTOVAR_DRIVER_EXPORT int32_t GetLightStatus(uint8_t* status);
TINTOVAR_DRIVER_EXPORT int32_t LampOn(void);
TINTOVAR_DRIVER_EXPORT int32_t GeneralOperation(int32_t operation, int32_t request, int32_t parameter,
                                                int32_t option, uint8_t* data);

#ifdef __cplusplus
}
#endif

#endif /* TINTOVAR_SCANNER_DRIVER_API_H */
