#pragma once

#include <QByteArray>
#include <QString>

// ICC profiles for the sample scanners. A real scanner's raw colours carry a
// cast that its profile takes out; these profiles describe such a cast, so
// converting a scan through one visibly changes the picture.
namespace tintovar::samples {

enum class SampleCast {
    Warm,  // raw colours too red: the conversion cools them
    Cool,  // raw colours too blue: the conversion warms them
};

enum class SampleProfileForm {
    // Tone curves and a matrix: one colorimetric model, so every rendering
    // intent converts alike.
    MatrixShaper,
    // Version 4 look-up tables over Lab, one per intent: perceptual softens
    // colours and keeps shadow detail, saturation strengthens colours,
    // relative colorimetric follows the cast's model, and a paper-white media
    // white point sets absolute colorimetric apart from relative. Greys stay
    // grey in every table. The colorimetric inverse (Lab to scanner RGB) is
    // there too, so the profile also tells how the scanner sees a page.
    LookUpTables,
};

// The bytes of an RGB input profile for `cast` in `form`; empty when the
// profile cannot be built.
QByteArray sampleScannerProfile(SampleCast cast, SampleProfileForm form);

// Writes that profile to `path`, creating its folder. Returns false when the
// profile cannot be built or written.
bool writeSampleScannerProfile(const QString& path, SampleCast cast,
                               SampleProfileForm form = SampleProfileForm::MatrixShaper);

} // namespace tintovar::samples
