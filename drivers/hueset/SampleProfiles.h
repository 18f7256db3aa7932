#pragma once

#include <QString>

// ICC profiles for the sample scanners. A real scanner's raw colours carry a
// cast that its profile takes out; these profiles describe such a cast, so
// converting a scan through one visibly changes the picture.
namespace tintovar::samples {

enum class SampleCast {
    Warm,  // raw colours too red: the conversion cools them
    Cool,  // raw colours too blue: the conversion warms them
};

// Writes an RGB matrix/shaper profile to `path`, creating its folder.
// Returns false when the profile cannot be built or written.
bool writeSampleScannerProfile(const QString& path, SampleCast cast);

} // namespace tintovar::samples
