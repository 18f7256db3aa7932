#pragma once

#include <array>
#include <cstdint>

namespace tintovar::imaging {

// Entry v is the output level for input level v; one table maps the red,
// green and blue bytes alike.
using ToneTable = std::array<std::uint8_t, 256>;

// Fills `table` from the five adjustment values as the controls hand them
// over: brightness and contrast 0..200 (100 neutral), highlight and shadow
// 0..255 (only the low 8 bits count), gamma in hundredths (100 neutral).
// Pure and allocation-free: it runs on every slider step.
void BuildToneTable(ToneTable& table, int brightness, int contrast, int highlight, int shadow,
                    float gamma);

// The identity table, as the neutral values build it.
ToneTable identityToneTable();

} // namespace tintovar::imaging
