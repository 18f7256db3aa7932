#pragma once

#include <cstdint>

// The inner loop of the tone pass (mapThroughToneTable): `count` bytes of
// `in` replaced by levels[byte] into `out`. Two forms give the same bytes;
// the pass takes the permute form where the processor has it.
namespace tintovar::imaging::tone_row {

// Plain C++, for every processor.
void mapPortably(const std::uint8_t* in, std::uint8_t* out, int count, const std::uint8_t* levels);

// Whether this processor has the byte permutes of AVX-512 VBMI.
bool canMapByPermutes();

// The whole table in four vector registers, 64 bytes looked up at a time.
// Only where canMapByPermutes().
void mapByPermutes(const std::uint8_t* in, std::uint8_t* out, int count, const std::uint8_t* levels);

} // namespace tintovar::imaging::tone_row
