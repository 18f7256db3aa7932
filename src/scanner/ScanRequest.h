#pragma once

#include "scanner/DriverLink.h"
#include "scanner/DriverRecords.h"

// A scan of any area at any resolution. The preview's record is the case of
// an A4 page at 100 dots per inch; the command-line scanner asks for others.
namespace tintovar::scanner {

// The scan parameter record measures lengths in 1/300 inch.
inline constexpr int kRecordUnitsPerInch = 300;

// The page to scan, from the scanner's top left corner, in 1/300 inch.
struct ScanWindow {
    int width = 0;
    int length = 0;

    friend bool operator==(const ScanWindow&, const ScanWindow&) = default;
};

// Millimetres in 1/300 inch, to the nearest unit.
int recordUnitsFromMillimetres(double millimetres);

// Pixels across `recordUnits` at `resolution` dots per inch, truncated.
int pixelsAt(int recordUnits, int resolution);

// The scan parameter record of a 24-bit scan of `window` at `resolution`
// dots per inch in both directions, fitted to the scanner's abilities: the
// pixels per line are cut to a multiple of its pixel alignment (at least 4),
// and a feeder page is centred across its MaxWidth unless GeneralOperation
// says the driver centres it itself. Values are stored in the record's 16-bit
// fields as they stand; a window or resolution too large for them wraps.
ScanParameterRecord prepareScanRecord(const ScanWindow& window, int resolution,
                                      const ScannerAbilityExRecord& ability, bool useFeeder,
                                      const DriverLink& driver);

// The sources a scanner's SourceFlags offer: a flatbed-and-feeder scanner
// offers both, a flatbed scanner only the flatbed, any other only the feeder.
bool offersFlatbed(const ScannerAbilityExRecord& ability);
bool offersFeeder(const ScannerAbilityExRecord& ability);

} // namespace tintovar::scanner
