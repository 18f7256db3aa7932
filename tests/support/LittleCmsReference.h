#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Little CMS used directly, as the reference the program's colour paths are
// held against.
namespace tintovar::test {

// Red, green, blue pixels converted from the profile at `profilePath` to sRGB
// with `intent` (0, perceptual, as the colour settings default to); empty when
// Little CMS cannot make the transform.
std::vector<std::uint8_t> convertedByLittleCms(const QString& profilePath, std::vector<std::uint8_t> rgb,
                                               int intent = 0);
// The other way: sRGB pixels converted into the colours of the profile at
// `profilePath`, as a scanner's sensor delivers them.
std::vector<std::uint8_t> convertedToProfileByLittleCms(const QString& profilePath, std::vector<std::uint8_t> rgb,
                                                        int intent);

// A greyscale display profile (D65, gamma 2.2) as a file holds it: a valid
// profile that no RGB path can use.
QByteArray greyProfile();

} // namespace tintovar::test
