#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tintovar::imaging {

// The 40-byte header that describes a 24-bit bottom-up image, field for field
// as the platform's bitmap header lays it out.
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows are stored bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 24;
    std::uint32_t biCompression = 0;  // uncompressed
    std::uint32_t biSizeImage = 0;    // height x stride
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;

    friend bool operator==(const BitmapInfoHeader&, const BitmapInfoHeader&) = default;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// Bytes from one memory row to the next: width x 3 rounded up to a multiple
// of 4.
constexpr int dibStride(int width)
{
    return ((width * 24 + 31) / 32) * 4;
}

// Geometries an image can have: both sides 1..65535, as the 16-bit geometry
// of a scan allows, and a pixel block whose size fits the header's 32-bit
// biSizeImage.
bool isValidDibGeometry(int width, int height);

// The header of a width x height image.
BitmapInfoHeader makeBitmapInfoHeader(int width, int height);

// One 24-bit image in the layout the program keeps all its pictures in: each
// pixel blue, green, red; memory row 0 is the bottom line of the picture; rows
// dibStride(width) bytes apart, the bytes after a row's width x 3 pixel bytes
// being padding.
//
// The image owns its pixel memory. It is move-only, because a copy of a page
// is a few megabytes and should be asked for (clone()). A default-constructed
// image, a moved-from image and an image whose memory could not be had are
// null: no pixels, width and height 0.
class DibImage {
public:
    DibImage() = default;
    DibImage(DibImage&& other) noexcept;
    DibImage& operator=(DibImage&& other) noexcept;
    DibImage(const DibImage&) = delete;
    DibImage& operator=(const DibImage&) = delete;
    ~DibImage() = default;

    // A width x height image with every byte, padding included, zero. Null
    // when the geometry is not valid or the memory cannot be had; never
    // throws.
    static DibImage create(int width, int height);

    // A copy of this image; null when this one is null or the memory cannot
    // be had.
    DibImage clone() const;

    bool isNull() const { return m_pixels == nullptr; }
    bool hasGeometry(int width, int height) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }
    int pixelBytesPerRow() const { return m_width * 3; }
    std::size_t sizeInBytes() const { return static_cast<std::size_t>(m_stride) * m_height; }

    std::uint8_t* pixels() { return m_pixels.get(); }
    const std::uint8_t* pixels() const { return m_pixels.get(); }

    // Memory row `memoryRow`, 0 being the bottom line of the picture.
    std::uint8_t* row(int memoryRow) { return pixels() + static_cast<std::size_t>(memoryRow) * m_stride; }
    const std::uint8_t* row(int memoryRow) const
    {
        return pixels() + static_cast<std::size_t>(memoryRow) * m_stride;
    }

    BitmapInfoHeader header() const { return makeBitmapInfoHeader(m_width, m_height); }

private:
    struct FreeMemory {
        void operator()(std::uint8_t* memory) const { std::free(memory); }
    };

    std::unique_ptr<std::uint8_t[], FreeMemory> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
};

} // namespace tintovar::imaging
