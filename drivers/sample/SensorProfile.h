#pragma once

#include "LittleCmsHandles.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tintovar::sample_driver {

// How the scanner's sensor sees colour. Its raw RGB is what the scanner's ICC
// profile describes, so a page whose colours are sRGB reaches the computer
// carrying the cast that the profile corrects, and a program that converts
// the raw colours through the same profile gets the page back.
class SensorProfile {
public:
    // Empty when `profilePath` cannot be read or is not an RGB profile that
    // colours can be converted into: a matrix/shaper profile, or one with a
    // colorimetric (or perceptual) table from Lab to RGB.
    static std::optional<SensorProfile> open(const QString& profilePath);

    // Converts `count` pixels, red, green, blue, from sRGB to the sensor's
    // raw colours in place.
    void convert(std::uint8_t* pixels, int count) const;

private:
    explicit SensorProfile(lcms::Transform transform);

    lcms::Transform m_transform;
};

} // namespace tintovar::sample_driver
