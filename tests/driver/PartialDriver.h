#pragma once

#include <cstdint>

// What the partial drivers write into the records, so a test can tell which
// records a link filled.
namespace tintovar::test::partial_driver {

constexpr uint8_t kAbilityMarker = 0x5A;      // byte 0 of the 44-byte record
constexpr uint16_t kMaxWidthMarker = 1234;    // MaxWidth of the 142-byte record

} // namespace tintovar::test::partial_driver
