/*
 * Reads one preview page through the scanner driver, from page-size arithmetic to the filled page
 * buffer. ComputeScanArea gives the A4 page in hundredths of an inch. PrepareScanParameters turns
 * it into a driver record. CopyScanGeometry and pageBytes size the buffer from that record, and
 * isUsableGeometry rejects shapes the rest of the program cannot take. checkLamp, waitForLamp and
 * chooseSource run before RunScan, which sends the record and tables and reads the lines into the
 * buffer. A zero result from a checked driver call means failure, and readScannerStatus with
 * statusReportText then describe it.
 */
#include "scanner/PreviewScan.h"

#include "colour/ColourLink.h"
#include "i18n/LanguageText.h"
#include "imaging/ToneTable.h"
#include "res/StringTable.h"
#include "scanner/ScanRequest.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <utility>

namespace tintovar::scanner {

namespace {

// A4 in thousandths of an inch.
constexpr int kA4Width = 8268;
constexpr int kA4Length = 11693;
constexpr int kThousandthsPerInch = 1000;

// The preview is taken at 100 dots per inch.
constexpr int kPreviewResolution = 100;

// GetLightStatus answers.
constexpr std::uint8_t kLampOff = 0;
constexpr std::uint8_t kLampReady = 1;

bool lampIsWarming(std::uint8_t status)
{
    // Any status other than these two, including off, ends the warm-up wait.
    return status == 2 || status == 3;
}

struct FeederAnswer {
    std::int32_t result;  // GetADFStatus's own: 0 when the query failed
    bool holdsPaper;
};

// Paper counts as there only when the driver says so, so a failed or missing
// query reads as an empty feeder.
FeederAnswer askFeeder(const DriverLink& driver)
{
    std::uint8_t paper = 0;
    // When the call fails, `paper` keeps its 0, so the feeder reads as empty.
    const std::int32_t result = driver.call(&DriverEntryPoints::m_pfnGetADFStatus, &paper);
    return {result, paper != 0};
}

// Neutral tables for the driver's three channels and the colour library, and
// the page size for the colour library.
void sendNeutralTables(const DriverLink& driver, const colour::ColourLink& colour, const ImageGeometry& geometry)
{
    // The neutral settings build the identity table.
    imaging::ToneTable table;
    imaging::BuildToneTable(table, 100, 100, 255, 0, 100.0f);

    // Channels are numbered 1 to 3, and each gets the same 256-entry table. These results are not
    // checked.
    for (std::int32_t channel = 1; channel <= 3; ++channel)
        driver.call(&DriverEntryPoints::m_pfnSetGammaTable, table.data(), channel, std::int32_t{256});

    // Zero adjustments with the identity table for all three channels leave the colours as
    // scanned.
    colour.adjust(0.0, 0.0, 0.0, table.data(), table.data(), table.data(), 256);
    // The width is sent first, then the page size.
    colour.initial(geometry.width);
    // The cast keeps the size whole only for a geometry that isUsableGeometry accepted, since that
    // function checks it fits 32 bits.
    colour.initial(static_cast<std::uint32_t>(pageBytes(geometry)));
}

} // namespace

int ScaleValue(int a, int b, int c)
{
    assert(c != 0);
    // Unsigned multiplication wraps where a signed overflow would be undefined.
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
    // Dividing in 64 bits keeps a wrapped INT_MIN divided by -1 from overflowing.
    return static_cast<int>(std::int64_t{product} / c);
}

ScanArea ComputeScanArea()
{
    // 8268 * 100 / 1000 = 826 and 11693 * 100 / 1000 = 1169, the fractions dropped.
    return {static_cast<std::uint16_t>(ScaleValue(kA4Width, kPreviewResolution, kThousandthsPerInch)),
            static_cast<std::uint16_t>(ScaleValue(kA4Length, kPreviewResolution, kThousandthsPerInch))};
}

ScanParameterRecord PrepareScanParameters(const ScanArea& area, const ScannerAbilityExRecord& ability,
                                          bool useFeeder, const DriverLink& driver)
{
    // The area's hundredths of an inch are the preview's pixels; the record
    // wants the page in its own unit.
    const ScanWindow window{ScaleValue(area.width, kRecordUnitsPerInch, kPreviewResolution),
                            ScaleValue(area.length, kRecordUnitsPerInch, kPreviewResolution)};
    // For A4 the window is 826 * 300 / 100 = 2478 by 3507 units. At 100 dots per inch this gives
    // 1169 lines of 826 pixels, which alignment cuts to 824.
    return prepareScanRecord(window, kPreviewResolution, ability, useFeeder, driver);
}

ImageGeometry CopyScanGeometry(const ScanParameterRecord& record)
{
    // 48 bits per pixel take six bytes, and any other depth three.
    const int bytesPerPixel = record.bitsPerPixel() == 48 ? 6 : 3;
    // 824 pixels give 2472 bytes per line, so lines carry no padding.
    return {record.pixelsPerLine(), record.lines(), std::int32_t{record.pixelsPerLine()} * bytesPerPixel};
}

bool isUsableGeometry(const ImageGeometry& geometry)
{
    // 21845 * 3 = 65535, the largest 16-bit line length.
    if (geometry.width == 0 || geometry.width > kWidestUsableLine || geometry.height == 0)
        return false;
    // The three bytes per pixel of the red, green and blue lines must fit in each line.
    if (geometry.bytesPerLine < std::int32_t{geometry.width} * 3)
        return false;
    return pageBytes(geometry) <= std::numeric_limits<std::uint32_t>::max();
}

std::size_t pageBytes(const ImageGeometry& geometry)
{
    // Converting a negative length to size_t would wrap to a huge size.
    if (geometry.bytesPerLine < 0)
        return 0;
    // height is 16 bits, so the product stays within size_t.
    return std::size_t{geometry.height} * static_cast<std::size_t>(geometry.bytesPerLine);
}

std::size_t scanLineBytes(const ScanParameterRecord& record)
{
    const std::size_t pixels = record.pixelsPerLine();
    switch (record.bitsPerPixel()) {
    case 1:
        // One-bit lines round up to whole bytes: 826 pixels take 104.
        return (pixels + 7) / 8;
    case 8:
        return pixels;
    default:
        // Any other depth is read as three bytes per pixel.
        return pixels * 3;
    }
}

LampCheck checkLamp(const DriverLink& driver)
{
    std::uint8_t status = kLampReady;
    if (driver.call(&DriverEntryPoints::m_pfnGetLightStatus, &status) == 0)
        return LampCheck::QueryFailed;
    // LampOn's result is not checked, and the status still reads off, so the answer is
    // NeedsWarmUp.
    if (status == kLampOff)
        driver.call(&DriverEntryPoints::m_pfnLampOn);
    // Every state but ready, whether off or warming, needs the wait.
    return status == kLampReady ? LampCheck::Ready : LampCheck::NeedsWarmUp;
}

LampWait waitForLamp(const DriverLink& driver, const ScanWait& wait, std::stop_token stop)
{
    constexpr std::chrono::seconds kBetweenQueries{1};
    std::uint8_t status = kLampOff;
    do {
        // The wait comes before the query, so at least one wait always happens.
        wait(kBetweenQueries, stop);
        if (stop.stop_requested())
            return LampWait::Stopped;
        if (driver.call(&DriverEntryPoints::m_pfnGetLightStatus, &status) == 0)
            return LampWait::QueryFailed;
    } while (lampIsWarming(status));
    return LampWait::Ready;
}

SourceChoice chooseSource(const ScannerAbilityExRecord& ability, const DriverLink& driver)
{
    // A scanner with no feeder is not asked about paper.
    if (!offersFeeder(ability))
        return SourceChoice::Flatbed;
    // A failed feeder query reads as no paper and falls through to the flatbed test.
    if (askFeeder(driver).holdsPaper)
        return SourceChoice::Feeder;
    return offersFlatbed(ability) ? SourceChoice::Flatbed : SourceChoice::FeederEmpty;
}

ScanResult RunScan(const DriverLink& driver, const colour::ColourLink& colour, ScanParameterRecord& record,
                   const ImageGeometry& geometry, std::span<std::uint8_t> pageBuffer, const LineRead& lineRead,
                   std::stop_token stop)
{
    // The feeder is asked again because it may have emptied since the source was chosen. Here a
    // failed query is told apart from an empty feeder.
    if (record.source() == ScanParameterRecord::kSourceFeeder) {
        const FeederAnswer feeder = askFeeder(driver);
        if (feeder.result == 0)
            return ScanFeederQueryFailed;
        if (!feeder.holdsPaper)
            return ScanFeederEmpty;
    }

    if (driver.call(&DriverEntryPoints::m_pfnSetScanParameter, record.data()) == 0)
        return ScanParametersRefused;

    sendNeutralTables(driver, colour, geometry);

    // Read after SetScanParameter, which may have changed the record.
    const std::size_t length = scanLineBytes(record);
    const int lines = record.lines();
    // Checking the size before StartScan keeps the loop from writing past the buffer. For example,
    // 1169 lines of 2472 bytes need 2889768 bytes.
    if (length * static_cast<std::size_t>(lines) > pageBuffer.size())
        return ScanReadFailed;

    if (stop.stop_requested())
        return ScanStopped;
    if (driver.call(&DriverEntryPoints::m_pfnStartScan) == 0)
        return ScanStartFailed;

    // ReadScan fills the flag, but its value is never read here.
    std::uint8_t flag = 0;
    for (int line = 0; line < lines; ++line) {
        // Lines are packed `length` bytes apart, not geometry.bytesPerLine.
        std::uint8_t* destination = pageBuffer.data() + static_cast<std::size_t>(line) * length;
        if (driver.call(&DriverEntryPoints::m_pfnReadScan, &flag, destination, static_cast<std::uint32_t>(length))
            == 0)
            return ScanReadFailed;
        if (lineRead)
            lineRead(line + 1, lines, {destination, length});
        // The stop is tested only after a whole line has been read and passed on.
        if (stop.stop_requested()) {
            // On this path StopScan's result is ignored, and the answer is ScanStopped.
            driver.call(&DriverEntryPoints::m_pfnStopScan);
            return ScanStopped;
        }
    }

    if (driver.call(&DriverEntryPoints::m_pfnStopScan) == 0)
        return ScanStopFailed;
    return ScanPageRead;
}

ScannerStatus readScannerStatus(const DriverLink& driver)
{
    ScannerStatus status;
    // If the call fails, any fields it partly filled are dropped for an all-zero status.
    if (driver.call(&DriverEntryPoints::m_pfnGetScannerStatusEx, &status.address, &status.type, &status.scanMode,
                    &status.errorCode)
        == 0)
        return {};
    return status;
}

QString statusReportText(const ScannerStatus& status, const QString& scannerIniPath, const QString& language)
{
    // asprintf takes a UTF-8 format. The 8-bit fields are passed as int to match it.
    const QByteArray format = res::loadString(res::stringId::ScannerStatusReport).toUtf8();
    const QString values = QString::asprintf(format.constData(), int{status.address}, int{status.type},
                                             int{status.scanMode}, int{status.errorCode});
    // An error code of 5 looks up key "Err5", and the default is empty text.
    const QString errorText = i18n::lookupText(scannerIniPath, language, QStringLiteral("Err%1").arg(status.errorCode),
                                               QString(), i18n::textCapacity);
    return values + QLatin1Char('\n') + errorText;
}

void PageBuffer::FreeMemory::operator()(std::uint8_t* bytes) const
{
    // free releases the block that calloc gave.
    std::free(bytes);
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_bytes(std::move(other.m_bytes))
    , m_size(std::exchange(other.m_size, 0))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    m_bytes = std::move(other.m_bytes);
    // Zeroing the source's size leaves it null with size 0, as a default buffer.
    m_size = std::exchange(other.m_size, 0);
    return *this;
}

PageBuffer PageBuffer::allocate(std::size_t size)
{
    PageBuffer buffer;
    // A zero size yields a null buffer without calling calloc.
    if (size == 0)
        return buffer;
    // calloc reports a refusal as null instead of throwing, and a block this
    // large comes from the system already zeroed.
    buffer.m_bytes.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    // When calloc refuses, m_size stays 0, so a failed buffer shows an empty span.
    if (buffer.isNull())
        return buffer;
    buffer.m_size = size;
    return buffer;
}

QString pageBufferFailureText(std::size_t size)
{
    return QStringLiteral("Not enough memory for the scanned page (%1 bytes).").arg(static_cast<qulonglong>(size));
}

} // namespace tintovar::scanner
