#pragma once

#include "scanner/DriverLink.h"
#include "scanner/DriverRecords.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>

namespace tintovar::colour {
class ColourLink;
}

// One preview page from the scanner: lamp, source, scan parameters, the driver
// sequence that fills the page buffer, and the status report of a failure.
// Nothing here shows anything; the main dialog's Scan handler calls these in
// order and does the showing.
namespace tintovar::scanner {

// a * b / c in 32-bit signed integers, the division truncating toward zero.
// The product wraps at 32 bits rather than growing. c must not be 0.
int ScaleValue(int a, int b, int c);

// The preview page in hundredths of an inch.
struct ScanArea {
    int width;
    int length;

    friend bool operator==(const ScanArea&, const ScanArea&) = default;
};

// An A4 page: 826 by 1169 hundredths of an inch.
ScanArea ComputeScanArea();

// The scan parameter record of a 100 dots-per-inch, 24-bit preview of `area`,
// fitted to the scanner's abilities. For a feeder scan the page is centred
// across the scanner's MaxWidth unless GeneralOperation says the driver
// centres it itself.
ScanParameterRecord PrepareScanParameters(const ScanArea& area, const ScannerAbilityExRecord& ability,
                                          bool useFeeder, const DriverLink& driver);

// The page buffer's shape: `height` lines of `bytesPerLine` bytes, each
// starting with `width` red, green, blue pixels.
struct ImageGeometry {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int32_t bytesPerLine = 0;

    friend bool operator==(const ImageGeometry&, const ImageGeometry&) = default;
};

ImageGeometry CopyScanGeometry(const ScanParameterRecord& record);

// The image routines carry a line's byte count (width x 3) in 16 bits.
inline constexpr int kWidestUsableLine = 21845;

// False for a page the rest of the program cannot take: no pixels per line,
// more than kWidestUsableLine pixels per line, no lines, lines shorter than
// their pixels, or a page whose size in bytes does not fit the 32-bit number
// the colour library is told before the scan.
bool isUsableGeometry(const ImageGeometry& geometry);

// height x bytesPerLine; 0 for a geometry with a negative line length.
std::size_t pageBytes(const ImageGeometry& geometry);

enum class LampCheck {
    Ready,        // the scan can start at once
    NeedsWarmUp,  // switched on if it was off; waitForLamp before scanning
    QueryFailed,  // GetLightStatus failed: show the status report and stop
};

// Asks the lamp's state and switches the lamp on when it is off.
LampCheck checkLamp(const DriverLink& driver);

// Waits for `duration`, or less when `stop` is requested.
using ScanWait = std::function<void(std::chrono::milliseconds duration, std::stop_token stop)>;

enum class LampWait {
    Ready,        // the lamp has stopped warming up
    QueryFailed,  // GetLightStatus failed or is missing: show the status report
    Stopped,      // the user asked to stop
};

// Waits one second, then asks the lamp again, for as long as it reports
// warming up (2 or 3): at least one wait happens, so a warm-up notice stays
// up for at least a second. The wait ends at once when `stop` is requested,
// and after a query that fails: a driver that cannot answer will not warm up.
//
// There is no time limit: a lamp that reports warming up for ever is waited
// for for ever, with the notice on the screen to say why, until the user
// stops it.
LampWait waitForLamp(const DriverLink& driver, const ScanWait& wait, std::stop_token stop = {});

enum class SourceChoice {
    Flatbed,
    Feeder,
    FeederEmpty,  // a feeder-only scanner with no paper: nothing to scan
};

// Flatbed-and-feeder scanners take the feeder when it holds paper, flatbed
// scanners always the flatbed, feeder-only scanners the feeder.
SourceChoice chooseSource(const ScannerAbilityExRecord& ability, const DriverLink& driver);

// What RunScan ends with. Below 0 the dialog shows the status report.
enum ScanResult : int {
    ScanPageRead = 1,
    ScanFeederEmpty = 0,  // the feeder ran empty after the source was chosen
    ScanFeederQueryFailed = -1,
    ScanParametersRefused = -2,
    ScanStartFailed = -3,
    ScanReadFailed = -4,  // also: the page buffer cannot hold the page
    ScanStopFailed = -5,
    ScanStopped = 2,  // the user asked to stop; the scanner was stopped after a whole line
};

// Bytes per line as the driver delivers the record's pixel format: one bit,
// one byte or three bytes per pixel.
std::size_t scanLineBytes(const ScanParameterRecord& record);

// Told after each line read: lines read so far, lines in the page, and the
// line just read, which the listener may change in place.
using LineRead = std::function<void(int linesRead, int totalLines, std::span<std::uint8_t> line)>;

// The driver sequence of one page: the feeder check for a feeder scan, the
// scan parameters, neutral gamma tables for the driver and the colour
// library, the image size for the colour library, then the lines straight
// into `pageBuffer`, one after the other, top first.
//
// SetScanParameter may rewrite `record`; the lines are read as the record then
// describes them, and a page that no longer fits `pageBuffer` is refused
// before the scanner starts. After a failed read the scanner is not stopped,
// and the buffer holds the lines read before it; the rest is left untouched.
//
// A stop requested through `stop` ends the read after the current line with
// StopScan, as the driver expects of a scan that ends early; one requested
// before the scanner starts ends it before StartScan.
ScanResult RunScan(const DriverLink& driver, const colour::ColourLink& colour, ScanParameterRecord& record,
                   const ImageGeometry& geometry, std::span<std::uint8_t> pageBuffer,
                   const LineRead& lineRead = {}, std::stop_token stop = {});

// What the driver says about the scanner after a failure. All zero when the
// driver cannot tell.
struct ScannerStatus {
    std::uint8_t address = 0;
    std::uint8_t type = 0;
    std::uint8_t scanMode = 0;
    std::int32_t errorCode = 0;

    friend bool operator==(const ScannerStatus&, const ScannerStatus&) = default;
};

ScannerStatus readScannerStatus(const DriverLink& driver);

// The status report's text: the four values, a line break, then the text of
// key "Err<error code>" in section `language` of `scannerIniPath` (nothing
// when there is none).
QString statusReportText(const ScannerStatus& status, const QString& scannerIniPath, const QString& language);

// The page buffer. Its bytes start zero, so lines a failed scan did not reach
// show black rather than whatever the memory held.
class PageBuffer {
public:
    PageBuffer() = default;
    // A moved-from buffer is null, size included.
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;

    // A buffer of `size` bytes; a null buffer when the memory cannot be had or
    // `size` is 0. Never throws.
    static PageBuffer allocate(std::size_t size);

    bool isNull() const { return m_bytes == nullptr; }
    std::size_t size() const { return m_size; }
    std::uint8_t* data() { return m_bytes.get(); }
    const std::uint8_t* data() const { return m_bytes.get(); }
    std::span<std::uint8_t> bytes() { return {m_bytes.get(), m_size}; }
    std::span<const std::uint8_t> bytes() const { return {m_bytes.get(), m_size}; }

private:
    struct FreeMemory {
        void operator()(std::uint8_t* bytes) const;
    };

    std::unique_ptr<std::uint8_t[], FreeMemory> m_bytes;
    std::size_t m_size = 0;
};

// The message for a page buffer that could not be had, naming its size.
QString pageBufferFailureText(std::size_t size);

} // namespace tintovar::scanner
