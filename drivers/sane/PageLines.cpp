/*
 * Turns one device line into packed 8-bit RGB. 16-bit samples keep their high byte, grey samples
 * fill all three channels, and line-art bits become 0 or 255. The pixel count is the smallest of
 * three limits: the complete pixels in the device bytes, the frame width and the whole pixels the
 * destination holds. Everything after those pixels is painted white. Only frames that pass
 * isConvertibleFrame have a nonzero bit depth, so convertLine's pixel arithmetic relies on that
 * check.
 */
#include "PageLines.h"

#include <algorithm>
#include <cstring>

namespace tintovar::sane_driver {

namespace {

constexpr std::uint8_t kWhite = 0xFF;

int channels(const SANE_Parameters& frame)
{
    return frame.format == SANE_FRAME_RGB ? 3 : 1;
}

// SANE sends 16-bit samples in the host's byte order; the top byte is the 8-bit sample.
std::uint8_t sixteenBitSample(const std::uint8_t* bytes)
{
    std::uint16_t sample = 0;
    std::memcpy(&sample, bytes, sizeof sample);
    // memcpy avoids an unaligned 16-bit load. A sample of 0xABCD gives 0xAB.
    return static_cast<std::uint8_t>(sample >> 8);
}

// In a one-bit grey frame a set bit is black; bits run from the high one down.
std::uint8_t lineArtSample(std::span<const std::uint8_t> bytes, std::size_t pixel)
{
    // Pixel 10 lies in byte 1 under mask 0x80 >> 2 = 0x20.
    const bool black = (bytes[pixel / 8] & (0x80 >> (pixel % 8))) != 0;
    return black ? 0 : kWhite;
}

void paintWhiteFrom(std::span<std::uint8_t> destination, std::size_t pixel)
{
    // pixel × 3 never exceeds the size, because convertLine caps pixels at size / 3. Any trailing
    // bytes short of a whole pixel are whitened as well.
    std::fill(destination.begin() + static_cast<std::ptrdiff_t>(pixel * 3), destination.end(), kWhite);
}

} // namespace

bool isConvertibleFrame(const SANE_Parameters& frame)
{
    // Other formats, including single-channel RED, GREEN or BLUE frames, are refused.
    if (frame.pixels_per_line <= 0 || frame.bytes_per_line <= 0)
        return false;
    if (frame.format == SANE_FRAME_RGB)
        return frame.depth == 8 || frame.depth == 16;
    if (frame.format == SANE_FRAME_GRAY)
        return frame.depth == 1 || frame.depth == 8 || frame.depth == 16;
    return false;
}

void convertLine(const SANE_Parameters& frame, std::span<const std::uint8_t> deviceBytes,
                 std::span<std::uint8_t> destination)
{
    const std::size_t bitsPerPixel = static_cast<std::size_t>(channels(frame) * frame.depth);
    // A 16-bit RGB line has 48 bits per pixel, so 100 bytes give 800 / 48 = 16 complete pixels.
    // With a 30-byte destination the result is capped at 10 pixels.
    const std::size_t completePixels = deviceBytes.size() * 8 / bitsPerPixel;
    const std::size_t pixels = std::min({completePixels, static_cast<std::size_t>(frame.pixels_per_line),
                                         destination.size() / 3});

    const std::size_t sampleBytes = frame.depth == 16 ? 2 : 1;
    if (frame.format == SANE_FRAME_RGB && frame.depth == 8) {
        // Already the program's layout.
        std::memcpy(destination.data(), deviceBytes.data(), pixels * 3);
        paintWhiteFrom(destination, pixels);
        return;
    }
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        std::uint8_t* target = destination.data() + pixel * 3;
        if (frame.depth == 1) {
            std::fill_n(target, 3, lineArtSample(deviceBytes, pixel));
            continue;
        }
        // In 16-bit RGB, pixel 2 starts at byte 2 × 3 × 2 = 12.
        const std::uint8_t* source = deviceBytes.data() + pixel * channels(frame) * sampleBytes;
        for (int channel = 0; channel < 3; ++channel) {
            // A grey pixel gives the same sample to all three channels.
            const std::uint8_t* sample = source + (channels(frame) == 3 ? channel : 0) * sampleBytes;
            target[channel] = sampleBytes == 2 ? sixteenBitSample(sample) : *sample;
        }
    }
    paintWhiteFrom(destination, pixels);
}

} // namespace tintovar::sane_driver
