#pragma once

#include "scanner/ScanRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command line of tintovar-scan, read into what the scan needs. Nothing
// here touches a scanner or a file.
namespace tintovar::cli {

// How tintovar-scan ends. Each cause of failure has a code of its own, so a
// script can tell them apart.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitOtherFailure = 1,       // the colour library, memory, the preset file
    ExitUsage = 2,              // the command line asks for something impossible
    ExitNoScanner = 3,          // discovery found no scanner
    ExitUnknownScanner = 4,     // no scanner or preset of the name or number given
    ExitDriverFailure = 5,      // the driver refused or failed
    ExitFeederEmpty = 6,        // no paper, or less than asked for
    ExitOutputNotWritable = 7,  // the output file cannot be written
    // A stop by signal ends with 128 + the signal's number, as a shell
    // reports a process the signal ended.
    ExitSignalBase = 128,
};

enum class OutputFormat { Png, Jpeg, Tiff, Pdf, Pnm };

enum class SourceRequest {
    Automatic,  // as the main dialog chooses; more than one page takes the feeder
    Flatbed,
    Feeder,
};

enum class IccRequest { FromSettings, On, Off };

// The five adjustment values in the controls' own units: brightness and
// contrast -100..100, highlight and shadow 0..255, gamma in tenths 1..30.
struct Adjustments {
    int brightness = 0;
    int contrast = 0;
    int highlight = 255;
    int shadow = 0;
    int gammaPosition = 10;

    friend bool operator==(const Adjustments&, const Adjustments&) = default;
};

// A preset by number or by the label the dialog shows; neither means none.
struct PresetRequest {
    int number = 0;
    QString label;

    bool isNone() const { return number == 0 && label.isEmpty(); }
    friend bool operator==(const PresetRequest&, const PresetRequest&) = default;
};

inline constexpr int kAllPages = 0;

// The standard output's name on the command line.
inline constexpr QStringView kStandardOutput = u"-";

struct ScanOptions {
    QString scanner;  // empty: the one the scanner list would preselect
    PresetRequest preset;
    std::optional<Adjustments> adjustments;
    IccRequest icc = IccRequest::FromSettings;
    int resolution = 300;
    SourceRequest source = SourceRequest::Automatic;
    int pages = 1;  // kAllPages: until the feeder is empty
    scanner::ScanWindow area;
    QString output;
    OutputFormat format = OutputFormat::Png;
    bool quiet = false;

    bool wantsSeveralPages() const { return pages != 1; }
};

enum class Action { Scan, List, Help, Version, Refuse };

struct CommandLine {
    Action action = Action::Refuse;
    ScanOptions options;
    QString errorText;  // for Refuse: what is wrong, in one line
};

// Reads the arguments (the program's name first). "--root" is accepted here
// and read by platform::Folders, like the main program's.
CommandLine parseCommandLine(const QStringList& arguments);

// Named paper sizes and "WxH" in millimetres ("210x297", "100.5X50"), in
// 1/300 inch. Nothing for anything else, a side of 0 or one too long for the
// scan record.
std::optional<scanner::ScanWindow> parseArea(const QString& text);

// The format an output file's extension names; nothing for an unknown one.
std::optional<OutputFormat> formatFromFileName(const QString& path);

QString formatName(OutputFormat format);
// Whether a format holds several pages in one file.
bool holdsSeveralPages(OutputFormat format);

QString usageText();

} // namespace tintovar::cli
