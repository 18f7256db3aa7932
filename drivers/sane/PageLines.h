#pragma once

#include <sane/sane.h>

#include <cstdint>
#include <span>

// Turning the lines a SANE device sends into the lines the program asked for:
// red, green, blue bytes, exactly as many pixels as requested.
namespace tintovar::sane_driver {

// Whether the bridge can turn this frame into colour lines: a single-pass
// RGB frame of 8 or 16 bits, or a grey frame of 1, 8 or 16 bits.
bool isConvertibleFrame(const SANE_Parameters& frame);

// Fills `destination` (whole RGB pixels) from the start of one device line of
// `frame`. `deviceBytes` may hold less than the device's line when its frame
// ended early; pixels past what it holds, and past the device's line, are white.
void convertLine(const SANE_Parameters& frame, std::span<const std::uint8_t> deviceBytes,
                 std::span<std::uint8_t> destination);

} // namespace tintovar::sane_driver
