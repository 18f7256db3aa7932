#pragma once

#include "scanner/DriverApi.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

// The records exchanged with the scanner driver, kept as the raw little-endian
// bytes the driver reads and writes. Fields are read and written byte by byte,
// so the layout holds on any host whatever its byte order or struct packing.
namespace tintovar::scanner {

template <std::size_t Size>
class DriverRecord {
public:
    static constexpr std::size_t size = Size;

    uint8_t byte(std::size_t offset) const
    {
        assert(offset < Size);
        return m_bytes[offset];
    }
    void setByte(std::size_t offset, uint8_t value)
    {
        assert(offset < Size);
        m_bytes[offset] = value;
    }

    uint16_t u16(std::size_t offset) const
    {
        assert(offset + 1 < Size);
        return static_cast<uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }
    void setU16(std::size_t offset, uint16_t value)
    {
        assert(offset + 1 < Size);
        m_bytes[offset] = static_cast<uint8_t>(value & 0xFF);
        m_bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    }

    void clear() { m_bytes.fill(0); }

    // For handing the record to the driver.
    uint8_t* data() { return m_bytes.data(); }
    const uint8_t* data() const { return m_bytes.data(); }
    const std::array<uint8_t, Size>& bytes() const { return m_bytes; }

    friend bool operator==(const DriverRecord&, const DriverRecord&) = default;

private:
    std::array<uint8_t, Size> m_bytes{};
};

// Filled by GetScannerAbility. The program reads none of it.
class ScannerAbilityRecord : public DriverRecord<TINTOVAR_SCANNER_ABILITY_SIZE> {};

// Filled by GetScannerAbilityEx. Only the fields named here mean anything to
// the program; the other bytes are the driver's own.
class ScannerAbilityExRecord : public DriverRecord<TINTOVAR_SCANNER_ABILITY_EX_SIZE> {
public:
    struct Offset {
        static constexpr std::size_t MaxWidth = 84;     // u16, 1/300 inch
        static constexpr std::size_t ModeFlags = 98;    // u8
        static constexpr std::size_t SourceFlags = 100; // u16
        static constexpr std::size_t PixelAlign = 110;  // u8
    };

    // ModeFlags bit: the scanner takes ModeCode 4 instead of 3.
    static constexpr uint8_t kModeCode4 = 0x20;
    // SourceFlags bits. With neither set the scanner has only a document feeder.
    static constexpr uint16_t kSourceFlatbedAndFeeder = 0x20;
    static constexpr uint16_t kSourceFlatbed = 0x80;

    uint16_t maxWidth() const { return u16(Offset::MaxWidth); }
    void setMaxWidth(uint16_t value) { setU16(Offset::MaxWidth, value); }

    uint8_t modeFlags() const { return byte(Offset::ModeFlags); }
    void setModeFlags(uint8_t value) { setByte(Offset::ModeFlags, value); }

    uint16_t sourceFlags() const { return u16(Offset::SourceFlags); }
    void setSourceFlags(uint16_t value) { setU16(Offset::SourceFlags, value); }

    uint8_t pixelAlign() const { return byte(Offset::PixelAlign); }
    void setPixelAlign(uint8_t value) { setByte(Offset::PixelAlign, value); }
};

// Handed to SetScanParameter. Lengths are in 1/300 inch, resolutions in dots
// per inch; the unnamed bytes carry the fixed values the driver expects and are
// set through setByte and setU16.
class ScanParameterRecord : public DriverRecord<TINTOVAR_SCAN_PARAMETER_SIZE> {
public:
    struct Offset {
        static constexpr std::size_t Left = 0;           // u16
        static constexpr std::size_t Top = 2;            // u16
        static constexpr std::size_t Width = 4;          // u16
        static constexpr std::size_t Length = 6;         // u16
        static constexpr std::size_t PixelsPerLine = 8;  // u16
        static constexpr std::size_t Lines = 10;         // u16
        static constexpr std::size_t ModeCode = 12;      // u8
        static constexpr std::size_t Source = 13;        // u8: 0 flatbed, 1 document feeder
        static constexpr std::size_t BitsPerPixel = 14;  // u8
        static constexpr std::size_t XResolution = 32;   // u16
        static constexpr std::size_t YResolution = 34;   // u16
    };

    static constexpr uint8_t kSourceFlatbed = 0;
    static constexpr uint8_t kSourceFeeder = 1;

    uint16_t left() const { return u16(Offset::Left); }
    void setLeft(uint16_t value) { setU16(Offset::Left, value); }

    uint16_t top() const { return u16(Offset::Top); }
    void setTop(uint16_t value) { setU16(Offset::Top, value); }

    uint16_t width() const { return u16(Offset::Width); }
    void setWidth(uint16_t value) { setU16(Offset::Width, value); }

    uint16_t length() const { return u16(Offset::Length); }
    void setLength(uint16_t value) { setU16(Offset::Length, value); }

    uint16_t pixelsPerLine() const { return u16(Offset::PixelsPerLine); }
    void setPixelsPerLine(uint16_t value) { setU16(Offset::PixelsPerLine, value); }

    uint16_t lines() const { return u16(Offset::Lines); }
    void setLines(uint16_t value) { setU16(Offset::Lines, value); }

    uint8_t modeCode() const { return byte(Offset::ModeCode); }
    void setModeCode(uint8_t value) { setByte(Offset::ModeCode, value); }

    uint8_t source() const { return byte(Offset::Source); }
    void setSource(uint8_t value) { setByte(Offset::Source, value); }

    uint8_t bitsPerPixel() const { return byte(Offset::BitsPerPixel); }
    void setBitsPerPixel(uint8_t value) { setByte(Offset::BitsPerPixel, value); }

    uint16_t xResolution() const { return u16(Offset::XResolution); }
    void setXResolution(uint16_t value) { setU16(Offset::XResolution, value); }

    uint16_t yResolution() const { return u16(Offset::YResolution); }
    void setYResolution(uint16_t value) { setU16(Offset::YResolution, value); }
};

static_assert(sizeof(ScannerAbilityRecord) == 44);
static_assert(sizeof(ScannerAbilityExRecord) == 142);
static_assert(sizeof(ScanParameterRecord) == 69);

} // namespace tintovar::scanner
