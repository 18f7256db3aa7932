/*
 * Owns and builds device-independent bitmap pixel buffers. isValidDibGeometry limits each side to
 * 65535 and the byte size to 32 bits; both create and the header builder rely on that check.
 * DibImage is move-only, with zero-filled memory from calloc, and a moved-from image is left with
 * a null buffer and zero size. clone copies through create.
 */
#include "imaging/DibImage.h"

#include <cstring>
#include <limits>
#include <utility>

namespace tintovar::imaging {

namespace {

constexpr int largestSide = 65535;

} // namespace

bool isValidDibGeometry(int width, int height)
{
    if (width < 1 || height < 1 || width > largestSide || height > largestSide)
        return false;
    // The product is taken in 64 bits so it cannot wrap; it must fit in 32 bits because
    // biSizeImage is a 32-bit field.
    const auto size = static_cast<std::uint64_t>(dibStride(width)) * static_cast<std::uint64_t>(height);
    return size <= std::numeric_limits<std::uint32_t>::max();
}

BitmapInfoHeader makeBitmapInfoHeader(int width, int height)
{
    BitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    // This fits in 32 bits only for a geometry that isValidDibGeometry accepts.
    header.biSizeImage = static_cast<std::uint32_t>(static_cast<std::uint64_t>(dibStride(width)) * height);
    return header;
}

// std::exchange zeroes the source's sizes, so it reads as an empty image.
DibImage::DibImage(DibImage&& other) noexcept
    : m_pixels(std::move(other.m_pixels))
    , m_width(std::exchange(other.m_width, 0))
    , m_height(std::exchange(other.m_height, 0))
    , m_stride(std::exchange(other.m_stride, 0))
{
}

DibImage& DibImage::operator=(DibImage&& other) noexcept
{
    m_pixels = std::move(other.m_pixels);
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_stride = std::exchange(other.m_stride, 0);
    return *this;
}

DibImage DibImage::create(int width, int height)
{
    DibImage image;
    // An invalid geometry gives a null image whose width, height and stride are all 0.
    if (!isValidDibGeometry(width, height))
        return image;
    // calloc reports a refusal as null instead of throwing, and large blocks
    // come straight from the system already zeroed.
    const std::size_t size = static_cast<std::size_t>(dibStride(width)) * static_cast<std::size_t>(height);
    image.m_pixels.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    // The sizes are set only after the allocation succeeds, so a refused allocation also leaves a
    // null image of size 0.
    if (image.isNull())
        return image;
    image.m_width = width;
    image.m_height = height;
    image.m_stride = dibStride(width);
    return image;
}

DibImage DibImage::clone() const
{
    if (isNull())
        return {};
    // If the allocation fails, the copy is returned null and nothing is copied.
    DibImage copy = create(m_width, m_height);
    if (!copy.isNull())
        std::memcpy(copy.pixels(), pixels(), sizeInBytes());
    return copy;
}

bool DibImage::hasGeometry(int width, int height) const
{
    // A null image never matches any geometry.
    return !isNull() && m_width == width && m_height == height;
}

} // namespace tintovar::imaging
