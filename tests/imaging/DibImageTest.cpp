/*
 * Tests DibImage, a block of 24-bit pixel rows owned by one object. Each row is 3 × width bytes
 * rounded up to a multiple of four, and new memory starts zeroed. The header it reports describes
 * a bottom-up, uncompressed bitmap. Sizes it cannot hold, and memory the system refuses, give a
 * null image with zero dimensions. Moving an image hands over its pixels and leaves the source
 * null, and cloning copies every byte into new memory.
 */
#include "imaging/DibImage.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace tintovar::imaging {
namespace {

struct GeometryCase {
    int width;
    int height;
    int stride;
};

void PrintTo(const GeometryCase& geometry, std::ostream* out)
{
    *out << geometry.width << 'x' << geometry.height;
}

class DibGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(DibGeometry, RowsArePaddedToFourBytesAndStartZeroed)
{
    const GeometryCase& geometry = GetParam();
    // For example width 825 takes 2,475 pixel bytes, padded to 2,476, and width 2 takes 6, padded
    // to 8.
    EXPECT_EQ(dibStride(geometry.width), geometry.stride);

    const DibImage image = DibImage::create(geometry.width, geometry.height);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), geometry.width);
    EXPECT_EQ(image.height(), geometry.height);
    EXPECT_EQ(image.stride(), geometry.stride);
    EXPECT_EQ(image.sizeInBytes(), static_cast<std::size_t>(geometry.stride) * geometry.height);
    // Rows lie stride bytes apart in one block, so the last row starts (height - 1) × stride past
    // the first.
    EXPECT_EQ(image.row(geometry.height - 1) - image.row(0),
              static_cast<std::ptrdiff_t>(geometry.stride) * (geometry.height - 1));
    const auto bytes = test::allBytes(image);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Widths, DibGeometry,
                         testing::Values(GeometryCase{1, 1, 4}, GeometryCase{2, 3, 8},
                                         GeometryCase{3, 2, 12}, GeometryCase{4, 5, 12},
                                         GeometryCase{816, 4, 2448}, GeometryCase{824, 1169, 2472},
                                         GeometryCase{825, 3, 2476}, GeometryCase{826, 2, 2480}));

TEST(DibHeader, DescribesABottomUpUncompressed24BitImage)
{
    const BitmapInfoHeader header = DibImage::create(825, 1169).header();
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 825);
    EXPECT_EQ(header.biHeight, 1169);  // positive: bottom-up
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, 0u);
    // The image size is height times stride: 1169 rows of 2,476 bytes.
    EXPECT_EQ(header.biSizeImage, 1169u * 2476u);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biYPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biClrImportant, 0u);
    EXPECT_EQ(header, makeBitmapInfoHeader(825, 1169));
}

struct InvalidCase {
    const char* description;
    int width;
    int height;
};

void PrintTo(const InvalidCase& geometry, std::ostream* out)
{
    *out << geometry.description;
}

class ImpossibleGeometry : public testing::TestWithParam<InvalidCase> {};

TEST_P(ImpossibleGeometry, GivesANullImageWithoutAllocating)
{
    const InvalidCase& geometry = GetParam();
    EXPECT_FALSE(isValidDibGeometry(geometry.width, geometry.height));
    const DibImage image = DibImage::create(geometry.width, geometry.height);
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_EQ(image.sizeInBytes(), 0u);
}

// Each side must fit in 16 bits and the whole block in the 32-bit size field. Width 21846 needs
// 65,538 bytes a row, padded to 65,540, and 65,540 × 65,535 is 4,295,163,900, just past
// 4,294,967,295.
INSTANTIATE_TEST_SUITE_P(
    Geometries, ImpossibleGeometry,
    testing::Values(InvalidCase{"zero width", 0, 10}, InvalidCase{"zero height", 10, 0},
                    InvalidCase{"negative width", -824, 1169}, InvalidCase{"negative height", 824, -1169},
                    InvalidCase{"width beyond 16 bits", 65536, 1}, InvalidCase{"height beyond 16 bits", 1, 65536},
                    InvalidCase{"largest sides, 12.9 GB", 65535, 65535},
                    InvalidCase{"far too large", 100000, 100000},
                    InvalidCase{"one row beyond 32-bit size", 21846, 65535}));

TEST(DibGeometryLimit, TheLargestBlockStillFitsTheHeaderSizeField)
{
    // 65,536-byte rows times 65,535 rows is the last size a 32-bit
    // biSizeImage holds; checked without allocating four gigabytes.
    EXPECT_TRUE(isValidDibGeometry(21845, 65535));
    // 21845 pixels take 65,535 bytes a row, padded to 65,536.
    EXPECT_EQ(makeBitmapInfoHeader(21845, 65535).biSizeImage, 65536u * 65535u);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ and Clang reports the sanitizer through __has_feature. Any
// other compiler is taken to run without it.
constexpr bool addressSanitizerActive = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizerActive = true;
#else
constexpr bool addressSanitizerActive = false;
#endif
#else
constexpr bool addressSanitizerActive = false;
#endif

// Run in a child process: with the address space held to 1 GB, 3.6 GB are
// asked for.
[[noreturn]] void allocateBeyondAnAddressSpaceLimit()
{
    rlimit limit{};
    // 1u << 30 is 1 GiB. The 20000 × 60000 request needs 60,000-byte rows times 60,000 rows, 3.6
    // GB.
    limit.rlim_cur = limit.rlim_max = 1u << 30;
    // Exit code 2 keeps a failed limit apart from a wrong result (1); the test passes only on 0.
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::exit(2);
    const DibImage image = DibImage::create(20000, 60000);
    std::exit(image.isNull() && image.width() == 0 ? 0 : 1);
}

TEST(DibAllocationDeathTest, RefusedMemoryGivesANullImage)
{
    if (addressSanitizerActive)
        GTEST_SKIP() << "the address sanitizer ends the process on a refused allocation by design";
    // EXPECT_EXIT runs the function in a child process, so the address-space limit never applies
    // to the test process itself.
    EXPECT_EXIT(allocateBeyondAnAddressSpaceLimit(), testing::ExitedWithCode(0), "");
}

TEST(DibOwnership, MovingHandsOverThePixelsAndLeavesANullImage)
{
    // Five pixels take 15 bytes a row, padded to a stride of 16.
    DibImage first = test::randomImage(5, 3, 7, 0xEE);
    const std::uint8_t* memory = first.pixels();

    DibImage second(std::move(first));
    EXPECT_EQ(second.pixels(), memory);
    EXPECT_TRUE(second.hasGeometry(5, 3));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(first.width(), 0);
    EXPECT_EQ(first.stride(), 0);

    DibImage third = DibImage::create(2, 2);
    // Move assignment drops third's own 2×2 block, which has stride 8, and takes over the 5-wide
    // rows with stride 16.
    third = std::move(second);
    EXPECT_EQ(third.pixels(), memory);
    EXPECT_EQ(third.stride(), 16);
    EXPECT_TRUE(second.isNull());
}

TEST(DibOwnership, CloneCopiesEveryByteIntoMemoryOfItsOwn)
{
    const DibImage original = test::randomImage(825, 4, 11, 0xEE);
    const DibImage copy = original.clone();
    ASSERT_TRUE(copy.hasGeometry(825, 4));
    EXPECT_NE(copy.pixels(), original.pixels());
    EXPECT_EQ(test::allBytes(copy), test::allBytes(original));
    // Cloning a null image gives a null image.
    EXPECT_TRUE(DibImage().clone().isNull());
}

} // namespace
} // namespace tintovar::imaging
