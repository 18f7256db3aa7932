#include "cli/LineProcessing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tintovar::cli {
namespace {

// Every level halved: a table whose effect differs from the conversion's.
imaging::ToneTable halvingTable()
{
    imaging::ToneTable table{};
    for (int level = 0; level < 256; ++level)
        table[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level / 2);
    return table;
}

// Stands in for the colour library: inverts red only, and counts the pixels
// it was told of.
struct InvertRed {
    int* pixelsSeen;
    void operator()(std::uint8_t* row, int pixels) const
    {
        *pixelsSeen += pixels;
        for (int pixel = 0; pixel < pixels; ++pixel)
            row[pixel * 3] = static_cast<std::uint8_t>(255 - row[pixel * 3]);
    }
};

TEST(LineProcessor, ConvertsFirstThenMapsEveryByteThroughTheTable)
{
    int pixelsSeen = 0;
    const LineProcessor processor(InvertRed{&pixelsSeen}, halvingTable());
    std::vector<std::uint8_t> line{200, 100, 50, 0, 255, 10};

    processor.process(line);

    // Red: (255 - 200) / 2, not 255 - 200 / 2; green and blue only halved.
    EXPECT_EQ(line, (std::vector<std::uint8_t>{27, 50, 25, 127, 127, 5}));
    EXPECT_EQ(pixelsSeen, 2);
}

TEST(LineProcessor, DoesOnlyWhatItIsGiven)
{
    int pixelsSeen = 0;
    const std::vector<std::uint8_t> scanned{200, 100, 50};

    std::vector<std::uint8_t> line = scanned;
    LineProcessor().process(line);
    EXPECT_EQ(line, scanned);

    line = scanned;
    LineProcessor(InvertRed{&pixelsSeen}, std::nullopt).process(line);
    EXPECT_EQ(line, (std::vector<std::uint8_t>{55, 100, 50}));

    line = scanned;
    LineProcessor({}, halvingTable()).process(line);
    EXPECT_EQ(line, (std::vector<std::uint8_t>{100, 50, 25}));
}

} // namespace
} // namespace tintovar::cli
