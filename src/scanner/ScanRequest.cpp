#include "scanner/ScanRequest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tintovar::scanner {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr int kSmallestPixelAlign = 4;

// Scan parameter record bytes without a name of their own; the driver expects
// exactly these values.
constexpr std::size_t kFixedByte19 = 19;
constexpr std::size_t kFixedWord24 = 24;
constexpr std::size_t kFixedByte45 = 45;

// GeneralOperation's question "does the driver centre feeder pages itself?".
constexpr std::int32_t kCentringOperation = 1;
constexpr std::int32_t kCentringRequest = 21;
constexpr std::int32_t kCentringParameter = 6;
constexpr std::int32_t kCentringOption = 1;

// Left edge of a feeder page centred across the scanner's feeder width. A
// page wider than that width gives a negative offset, which the record
// carries in its 16 bits as it stands.
std::uint16_t centredLeft(const ScanParameterRecord& record, const ScannerAbilityExRecord& ability)
{
    const int offset = (int{ability.maxWidth()} - int{record.width()}) / 2;
    return static_cast<std::uint16_t>(offset);
}

bool driverCentresFeederPages(const DriverLink& driver)
{
    if (!driver.provides(&DriverEntryPoints::m_pfnGeneralOperation))
        return false;
    std::uint8_t centresItself = 0;
    const std::int32_t result = driver.call(&DriverEntryPoints::m_pfnGeneralOperation, kCentringOperation,
                                            kCentringRequest, kCentringParameter, kCentringOption,
                                            &centresItself);
    return result != 0 && centresItself != 0;
}

} // namespace

int recordUnitsFromMillimetres(double millimetres)
{
    return static_cast<int>(std::lround(millimetres / kMillimetresPerInch * kRecordUnitsPerInch));
}

int pixelsAt(int recordUnits, int resolution)
{
    // 64 bits: a large page at a high resolution passes the 32-bit range on
    // its way to a pixel count that fits again.
    return static_cast<int>(std::int64_t{recordUnits} * resolution / kRecordUnitsPerInch);
}

ScanParameterRecord prepareScanRecord(const ScanWindow& window, int resolution,
                                      const ScannerAbilityExRecord& ability, bool useFeeder,
                                      const DriverLink& driver)
{
    ScanParameterRecord record;
    record.setWidth(static_cast<std::uint16_t>(window.width));
    record.setLength(static_cast<std::uint16_t>(window.length));

    record.setLines(static_cast<std::uint16_t>(pixelsAt(window.length, resolution)));
    const int alignment = std::max<int>(ability.pixelAlign(), kSmallestPixelAlign);
    record.setPixelsPerLine(static_cast<std::uint16_t>(pixelsAt(window.width, resolution) / alignment * alignment));

    record.setBitsPerPixel(24);
    record.setModeCode((ability.modeFlags() & ScannerAbilityExRecord::kModeCode4) != 0 ? 4 : 3);
    record.setSource(useFeeder ? ScanParameterRecord::kSourceFeeder : ScanParameterRecord::kSourceFlatbed);

    if (useFeeder && !driverCentresFeederPages(driver))
        record.setLeft(centredLeft(record, ability));

    record.setByte(kFixedByte19, 255);
    record.setU16(kFixedWord24, 0x9000);
    record.setXResolution(static_cast<std::uint16_t>(resolution));
    record.setYResolution(static_cast<std::uint16_t>(resolution));
    record.setByte(kFixedByte45, 1);
    return record;
}

bool offersFlatbed(const ScannerAbilityExRecord& ability)
{
    return (ability.sourceFlags()
            & (ScannerAbilityExRecord::kSourceFlatbedAndFeeder | ScannerAbilityExRecord::kSourceFlatbed))
           != 0;
}

bool offersFeeder(const ScannerAbilityExRecord& ability)
{
    const std::uint16_t sources = ability.sourceFlags();
    if ((sources & ScannerAbilityExRecord::kSourceFlatbedAndFeeder) != 0)
        return true;
    return (sources & ScannerAbilityExRecord::kSourceFlatbed) == 0;
}

} // namespace tintovar::scanner
