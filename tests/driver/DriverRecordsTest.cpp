/*
 * Checks the byte layout of the driver record types. Each named field is set through its setter,
 * and the whole record is then scanned to prove that only that field's bytes changed, low byte
 * first at a fixed offset, and that the getter reads the value back. FieldCase bundles a field's
 * offset, width and accessors so one helper checks every field of both records. Raw byte and
 * 16-bit access and clear() are checked separately.
 */
#include "scanner/DriverRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tintovar::scanner {
namespace {

// One named field: where its bytes must land and how the record sets and reads it.
template <typename Record>
struct FieldCase {
    std::string name;
    std::size_t offset;
    std::size_t width;
    std::function<void(Record&, uint16_t)> set;
    std::function<uint16_t(const Record&)> get;
};

// Sets one field to a value whose bytes differ, then checks that exactly the
// field's bytes changed, low byte first, and that the getter reads it back.
template <typename Record>
void expectFieldLayout(const FieldCase<Record>& field)
{
    SCOPED_TRACE(field.name);
    // 0xA1B2 has two distinct nonzero bytes, so a swapped or shifted byte shows; one-byte fields
    // get 0xC3, which fits and also differs from zero.
    const uint16_t value = field.width == 2 ? 0xA1B2 : 0xC3;
    Record record;
    field.set(record, value);

    // Every byte outside the field must still be zero, which relies on a new record starting all
    // zero.
    for (std::size_t offset = 0; offset < Record::size; ++offset) {
        uint8_t expected = 0;
        if (offset == field.offset)
            expected = static_cast<uint8_t>(value & 0xFF);
        else if (field.width == 2 && offset == field.offset + 1)
            expected = static_cast<uint8_t>(value >> 8);
        EXPECT_EQ(record.bytes()[offset], expected) << "byte " << offset;
    }
    EXPECT_EQ(field.get(record), value);
}

TEST(DriverRecords, ExtendedAbilityFieldsSitAtTheirOffsets)
{
    using Record = ScannerAbilityExRecord;
    // One-byte setters take uint8_t, so they are wrapped to fit FieldCase's uint16_t signature;
    // their uint8_t getters convert to uint16_t without a wrapper.
    const auto u8Setter = [](void (Record::*setter)(uint8_t)) {
        return [setter](Record& record, uint16_t value) { (record.*setter)(static_cast<uint8_t>(value)); };
    };
    const std::vector<FieldCase<Record>> fields{
        {"MaxWidth", 84, 2, &Record::setMaxWidth, &Record::maxWidth},
        {"ModeFlags", 98, 1, u8Setter(&Record::setModeFlags), &Record::modeFlags},
        {"SourceFlags", 100, 2, &Record::setSourceFlags, &Record::sourceFlags},
        {"PixelAlign", 110, 1, u8Setter(&Record::setPixelAlign), &Record::pixelAlign},
    };
    for (const auto& field : fields)
        expectFieldLayout(field);
}

TEST(DriverRecords, ScanParameterFieldsSitAtTheirOffsets)
{
    using Record = ScanParameterRecord;
    const auto u8Setter = [](void (Record::*setter)(uint8_t)) {
        return [setter](Record& record, uint16_t value) { (record.*setter)(static_cast<uint8_t>(value)); };
    };
    const std::vector<FieldCase<Record>> fields{
        {"Left", 0, 2, &Record::setLeft, &Record::left},
        {"Top", 2, 2, &Record::setTop, &Record::top},
        {"Width", 4, 2, &Record::setWidth, &Record::width},
        {"Length", 6, 2, &Record::setLength, &Record::length},
        {"PixelsPerLine", 8, 2, &Record::setPixelsPerLine, &Record::pixelsPerLine},
        {"Lines", 10, 2, &Record::setLines, &Record::lines},
        {"ModeCode", 12, 1, u8Setter(&Record::setModeCode), &Record::modeCode},
        {"Source", 13, 1, u8Setter(&Record::setSource), &Record::source},
        {"BitsPerPixel", 14, 1, u8Setter(&Record::setBitsPerPixel), &Record::bitsPerPixel},
        {"XResolution", 32, 2, &Record::setXResolution, &Record::xResolution},
        {"YResolution", 34, 2, &Record::setYResolution, &Record::yResolution},
    };
    for (const auto& field : fields)
        expectFieldLayout(field);
}

TEST(DriverRecords, RawAccessIsLittleEndianUpToTheLastByte)
{
    ScanParameterRecord record;
    // A 16-bit write at 67 fills bytes 67 and 68, which the test takes as the record's last two
    // bytes, so raw access must reach the very end.
    record.setU16(24, 0x9000);
    record.setByte(45, 1);
    record.setU16(67, 0x1234);

    EXPECT_EQ(record.byte(24), 0x00);
    EXPECT_EQ(record.byte(25), 0x90);
    EXPECT_EQ(record.u16(24), 0x9000);
    EXPECT_EQ(record.byte(45), 1);
    EXPECT_EQ(record.byte(67), 0x34);
    EXPECT_EQ(record.byte(68), 0x12);
    EXPECT_EQ(record.u16(67), 0x1234);

    // clear() must return the record to exactly the state of a freshly constructed one.
    record.clear();
    EXPECT_EQ(record, ScanParameterRecord{});
}

} // namespace
} // namespace tintovar::scanner
