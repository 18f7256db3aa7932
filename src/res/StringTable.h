#pragma once

#include <QString>

// The program's numbered texts, and the fixed texts that are shown as they
// stand, never replaced from a language file.
namespace tintovar::res {

namespace stringId {
inline constexpr int NoPaperInFeeder = 11;
// Formatted with address, type and scan mode (bytes) and the error code.
inline constexpr int ScannerStatusReport = 12;
// Section and key of a scanner description file that names its driver.
inline constexpr int DescriptionSection = 20;
inline constexpr int DriverKey = 21;
} // namespace stringId

// The text of string `id`, or an empty text for an id the table lacks.
QString loadString(int id);

namespace text {
inline constexpr char FileNotFound[] = "File not found";
inline constexpr char VersionNotSupported[] = "Version not supported";
// First entry of the preset choice: no preset applied.
inline constexpr char NoPreset[] = "None";
// Formatted with the preset label and the new preset's number.
inline constexpr char AddConfirmation[] = "Do you want to add a %s %d ?";
inline constexpr char OutOfMemory[] = "Out of memory - CScannerDlg::ImageProcess() ";
} // namespace text

} // namespace tintovar::res
