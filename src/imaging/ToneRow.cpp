#include "imaging/ToneRow.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TINTOVAR_BYTE_PERMUTES 1
#endif

namespace tintovar::imaging::tone_row {

// The restrict-qualified pointers promise the compiler that the stores to
// `out` change neither the table nor the input, so the table's address and
// both row pointers stay in registers and the loads of one group of bytes
// need not wait for the stores of the group before.
void mapPortably(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int count,
                 const std::uint8_t* __restrict levels)
{
    // Four lookups before four stores keep the load ports busy; a single
    // byte per turn spends as much on the loop as on the work.
    int index = 0;
    for (; index + 4 <= count; index += 4) {
        const std::uint8_t first = levels[in[index]];
        const std::uint8_t second = levels[in[index + 1]];
        const std::uint8_t third = levels[in[index + 2]];
        const std::uint8_t fourth = levels[in[index + 3]];
        out[index] = first;
        out[index + 1] = second;
        out[index + 2] = third;
        out[index + 3] = fourth;
    }
    for (; index < count; ++index)
        out[index] = levels[in[index]];
}

#ifdef TINTOVAR_BYTE_PERMUTES

bool canMapByPermutes()
{
    return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void mapByPermutes(const std::uint8_t* in,
                                                                         std::uint8_t* out, int count,
                                                                         const std::uint8_t* levels)
{
    const __m512i entries0 = _mm512_loadu_si512(levels);
    const __m512i entries64 = _mm512_loadu_si512(levels + 64);
    const __m512i entries128 = _mm512_loadu_si512(levels + 128);
    const __m512i entries192 = _mm512_loadu_si512(levels + 192);
    for (int index = 0; index < count; index += 64) {
        // The last group of a row is loaded and stored under a mask, so no
        // byte past the row is read or written.
        const int remaining = count - index;
        const __mmask64 lanes = remaining >= 64 ? ~__mmask64{0} : (__mmask64{1} << remaining) - 1;
        const __m512i bytes = _mm512_maskz_loadu_epi8(lanes, in + index);
        // Each permute looks up the low seven bits in 128 entries; the top bit
        // picks which of the two halves of the table holds the level.
        const __m512i fromLowerHalf = _mm512_permutex2var_epi8(entries0, bytes, entries64);
        const __m512i fromUpperHalf = _mm512_permutex2var_epi8(entries128, bytes, entries192);
        const __mmask64 upperHalf = _mm512_movepi8_mask(bytes);
        _mm512_mask_storeu_epi8(out + index, lanes, _mm512_mask_blend_epi8(upperHalf, fromLowerHalf, fromUpperHalf));
    }
}

#else

bool canMapByPermutes()
{
    return false;
}

void mapByPermutes(const std::uint8_t* in, std::uint8_t* out, int count, const std::uint8_t* levels)
{
    mapPortably(in, out, count, levels);
}

#endif

} // namespace tintovar::imaging::tone_row
