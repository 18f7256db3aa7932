#pragma once

// What a scanner folder for the SANE driver holds beyond what every scanner
// folder has: the driver library, its settings and the texts of the SANE
// statuses the driver reports as error codes. The sample installation lays out
// a folder for SANE's test device from these.
namespace tintovar::sane_driver {

// The library as the build makes it; it goes into the scanner folder under
// this name and the description file names it as INTERFACE.
inline constexpr const char* saneDriverFileName = "tintovar-sane-driver.so";
inline constexpr const char* saneDriverSettingsFileName = "sane-driver.conf";

// The settings for SANE's test device, showing its colour picture.
inline constexpr const char* testDeviceSettings = R"([Sane]
Device=test:0

[Options]
test-picture=Color pattern
)";

// "scanner.ini" texts: Err129 for a scanner that does not open, Err1 to
// Err11 for the SANE statuses, by their numbers in sane.h.
inline constexpr const char* englishStatusTexts = R"([English]
Err129=The scanner does not answer. Check that it is connected and switched on, and that SANE finds it (scanimage -L).
Err1=The scanner cannot do what was asked of it.
Err2=The scan was cancelled.
Err3=The scanner is busy. Wait a moment and try again.
Err4=The scanner did not accept the scan settings.
Err5=The scanner has no more data for this page.
Err6=Paper jam in the document feeder.
Err7=The document feeder is out of paper.
Err8=The scanner's cover is open.
Err9=The connection to the scanner failed.
Err10=There is not enough memory for the scan.
Err11=Access to the scanner was denied.
)";

inline constexpr const char* germanStatusTexts = R"([Deutsch]
Err129=Der Scanner antwortet nicht. Ist er angeschlossen und eingeschaltet, und findet SANE ihn (scanimage -L)?
Err1=Der Scanner kann den Auftrag nicht ausführen.
Err2=Der Scan wurde abgebrochen.
Err3=Der Scanner ist beschäftigt. Bitte versuchen Sie es gleich noch einmal.
Err4=Der Scanner hat die Scaneinstellungen nicht angenommen.
Err5=Der Scanner hat keine weiteren Daten für diese Seite.
Err6=Papierstau im Einzug.
Err7=Im Einzug ist kein Papier.
Err8=Der Scannerdeckel ist offen.
Err9=Die Verbindung zum Scanner ist gestört.
Err10=Für den Scan ist nicht genug Speicher frei.
Err11=Der Zugriff auf den Scanner wurde verweigert.
)";

} // namespace tintovar::sane_driver
