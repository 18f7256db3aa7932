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
 *   MinResolution=50    MaxResolution=1200
 *       the dots per inch SetScanParameter accepts, across and down alike
 *   LampStatus=1
 *       what GetLightStatus reports, one value per call, the last repeating:
 *       "0,2,2,1" is off, warming, warming, then ready for good
 *   FeederPaper=1
 *       what GetADFStatus reports, as a list like LampStatus: 1 paper, 0 empty
 *   Fail=
 *       entry points that return 0, comma-separated: "StartScan"
 *   FailFromCall=1
 *       the first call of each listed entry point that fails, counted from 1;
 *       the calls before it succeed
 *   FailCalls=0
 *       only N calls of each listed entry point fail, from FailFromCall on;
 *       0: every call from there on
 *   FailAtLine=0
 *       with Fail=ReadScan: the first line, counted from 0, whose read fails
 *   StatusAddress=0   StatusType=0   StatusScanMode=0   StatusErrorCode=0
 *       what GetScannerStatusEx reports
 *   OperationFlag=0
 *       the byte GeneralOperation writes to its data pointer
 *   ReadDelay=0
 *       milliseconds each ReadScan takes, like the sensor of a slow scanner
 *   Page=chart
 *       "chart" or nothing: the built-in test chart; otherwise a binary PPM
 *       file, stretched to the requested page
 *   Profile=
 *       the ICC profile of the scanner's sensor: each line of the page, taken
 *       as sRGB, is converted into the raw colours the profile describes
 *       (relative colorimetric) before the gamma tables. The transform is
 *       made at the session's first scan; a profile that cannot be used
 *       fails StartScan. Empty: the page as drawn
 *   LogFile=
 *       records every call, one line each, "Name key=value ... result=N":
 *       records and tables in lowercase hex, ReadScan as line and byte count
 *
 * Like a real driver it serves nothing before InitializeDriver has succeeded,
 * takes only 24-bit scan parameters at a resolution within its range, and
 * reads only between StartScan and StopScan. ReadScan hands out the page as
 * one stream of RGB bytes, exactly the number asked for, and fails once the
 * page has too few bytes left. Lines are drawn as they are read, so a page
 * at any resolution costs the driver one line of memory. The gamma tables of
 * channels 1 to 3 that were set when the scan started are applied to red,
 * green and blue.
 */
#include "DriverState.h"

namespace tintovar::drivers {

// A C interface keeps its state somewhere; here it is one object, made at the
// first call.
DriverBackend& driverBackend()
{
    static tintovar::sample_driver::DriverState state(driverLibraryFolder());
    return state;
}

} // namespace tintovar::drivers
