#pragma once

#include <QString>

// Lays out a scanner installation for trying Tintovar without hardware: two
// sample scanners and SANE's test device under ROOT/twain_32/, each in a
// folder of its own with its description file, its driver and the driver's
// settings, the colour-matching library, the settings, preset and language
// files, and their ICC profiles in ROOT/system32/spool/drivers/color/.
namespace tintovar::sample {

struct SampleScanner {
    QString folderName;   // below ROOT/twain_32/
    QString productName;
    QString profileName;  // in the colour folder
};

// The scanners, in the order discovery lists them.
const SampleScanner& flatbedScanner();
const SampleScanner& twinScanner();
const SampleScanner& saneTestScanner();  // needs SANE_CONFIG_DIR set to the build's sane-config

// Creates whatever is missing. Files that exist are left as they are, so a
// second run keeps the presets and values a user has made; only the
// libraries are brought up to date with the build's copies in libraryFolder.
// False on the first file that cannot be written, with the reason in
// errorText.
bool installSampleRoot(const QString& root, const QString& libraryFolder, QString* errorText);

// The file names of the sample libraries as the build makes them.
inline constexpr const char* sampleDriverFileName = "tintovar-sample-driver.so";
inline constexpr const char* sampleColourLibraryFileName = "libtintovar-hueset.so";

} // namespace tintovar::sample
