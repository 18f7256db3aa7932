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

namespace tintovar::drivers {

// A C interface keeps its state somewhere; here it is one object, made at the
// first call. Unloading the library destroys it, which closes the device and
// libsane when the program unloads without TerminateDriver.
DriverBackend& driverBackend()
{
    static tintovar::sane_driver::BridgeState state(driverLibraryFolder());
    return state;
}

} // namespace tintovar::drivers
