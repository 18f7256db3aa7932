/*
 * Tests the row mappers that replace each byte of a row with its entry in a 256-byte table:
 * mapPortably, and mapByPermutes, which runs only where canMapByPermutes reports support. Each
 * mapper is paired with an availability check in a MapperCase, and SetUp skips any mapper the
 * processor cannot run. The checks compare every output byte with the table and make sure no byte
 * past the row is written.
 */
#include "imaging/ToneRow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tintovar::imaging::tone_row {
namespace {

using RowMapper = void (*)(const std::uint8_t*, std::uint8_t*, int, const std::uint8_t*);

struct MapperCase {
    const char* name;
    RowMapper map;
    bool (*isAvailable)();
};

// The portable mapper can run on any processor.
bool always()
{
    return true;
}

class ToneRowForms : public ::testing::TestWithParam<MapperCase> {
protected:
    void SetUp() override
    {
        if (!GetParam().isAvailable())
            GTEST_SKIP() << GetParam().name << " needs AVX-512 VBMI, which this processor lacks";
    }
};

// Every level against a table with no two entries alike, over row lengths
// that leave each remainder after the groups of four and of 64 bytes.
TEST_P(ToneRowForms, LooksUpEveryByteAndTouchesNothingPastTheRow)
{
    std::array<std::uint8_t, 256> levels{};
    std::mt19937 generator(77);
    for (std::size_t level = 0; level < levels.size(); ++level)
        levels[level] = static_cast<std::uint8_t>(level * 167 + 13);  // 167 is odd: a permutation
    std::uniform_int_distribution<int> byte(0, 255);

    // 2472 and 2475 are the row lengths of 824 and 825 pixels at three bytes each.
    for (const int count : {0, 1, 3, 4, 63, 64, 65, 127, 128, 129, 255, 256, 257, 2472, 2475, 7653}) {
        constexpr int kGuard = 80;
        // The input also carries guard bytes, so any read past the row stays in allocated memory;
        // only writes are checked.
        std::vector<std::uint8_t> in(static_cast<std::size_t>(count) + kGuard);
        for (std::uint8_t& value : in)
            value = static_cast<std::uint8_t>(byte(generator));
        // Output is prefilled with 0xC3 so that any write past the row shows up.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(count) + kGuard, 0xC3);

        GetParam().map(in.data(), out.data(), count, levels.data());

        for (int index = 0; index < count; ++index)
            ASSERT_EQ(out[index], levels[in[index]]) << count << " bytes, byte " << index;
        for (int index = count; index < count + kGuard; ++index)
            ASSERT_EQ(out[index], 0xC3) << count << " bytes: byte " << index << " past the row was written";
    }
}

TEST_P(ToneRowForms, EveryLevelReachesItsEntry)
{
    std::array<std::uint8_t, 256> inverted{};
    std::array<std::uint8_t, 256> in{};
    // Each level appears once as input, so the output must equal the inverted table exactly.
    for (int level = 0; level < 256; ++level) {
        inverted[level] = static_cast<std::uint8_t>(255 - level);
        in[level] = static_cast<std::uint8_t>(level);
    }
    std::array<std::uint8_t, 256> out{};
    GetParam().map(in.data(), out.data(), 256, inverted.data());
    EXPECT_EQ(out, inverted);
}

// Tests are named after each case's name field.
INSTANTIATE_TEST_SUITE_P(Forms, ToneRowForms,
                         ::testing::Values(MapperCase{"Portably", mapPortably, always},
                                           MapperCase{"ByPermutes", mapByPermutes, canMapByPermutes}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tintovar::imaging::tone_row
