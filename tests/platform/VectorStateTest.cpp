#include "platform/VectorState.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tintovar::platform {
namespace {

#if defined(__x86_64__)

// XGETBV with ECX = 1 reads which register states are in use; bit 2 is the
// upper halves of the AVX registers.
constexpr unsigned kUpperHalvesInUse = 1u << 2;

bool canReadStatesInUse()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_AVX) == 0 || (ecx & bit_OSXSAVE) == 0)
        return false;
    if (!__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx))
        return false;
    return (eax & (1u << 2)) != 0;
}

unsigned statesInUse()
{
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return low;
}

// Written in assembly, out of the compiler's sight: code the compiler builds
// for AVX ends its functions with a vzeroupper of its own, which would undo
// what this is for.
__attribute__((noinline)) void markUpperHalvesInUse()
{
    asm volatile("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
}

TEST(VectorState, LeavesTheUpperHalvesUnusedAfterWideCode)
{
    if (!canReadStatesInUse())
        GTEST_SKIP() << "this processor cannot report which register states are in use";

    markUpperHalvesInUse();
    ASSERT_NE(statesInUse() & kUpperHalvesInUse, 0u) << "the fixture did not mark the upper halves in use";
    clearUpperVectorHalves();
    EXPECT_EQ(statesInUse() & kUpperHalvesInUse, 0u);
}

#endif

} // namespace
} // namespace tintovar::platform
