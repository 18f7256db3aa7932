/*
 * Checks how the scan tool's command line becomes a CommandLine: an action (Scan, Refuse, Help,
 * Version or List) plus ScanOptions and, on refusal, a one-line errorText. The tests cover the
 * defaults, a full set of options, presets, picture adjustments, the output format, each refusal,
 * the early-exit actions, the usage text and the area parser parseArea. Each test goes through
 * parse, which adds the program name, so cases list only the options.
 */
#include "cli/ScanOptions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tintovar::cli {
namespace {

// parseCommandLine expects the program name as the first element, as in argv, so it is prepended
// here and the cases stay short.
CommandLine parse(const QStringList& arguments)
{
    return parseCommandLine(QStringList{QStringLiteral("tintovar-scan")} + arguments);
}

// A4 in 1/300 inch: 210 by 297 mm.
constexpr scanner::ScanWindow kA4{2480, 3508};

// Only the output is given, so every other field shows its default: no scanner name, no preset, no
// adjustments, ICC as the settings say, 300 dpi, automatic source, one page and an A4 area.
TEST(ScanCommandLine, DefaultsAreOneA4PageAt300DpiWithoutAPresetAndTheIccAsTheSettingsSay)
{
    const CommandLine commandLine = parse({"-o", "page.png"});

    // ASSERT rather than EXPECT: a refused line has no options worth checking, and the streamed
    // errorText says why it was refused.
    ASSERT_EQ(commandLine.action, Action::Scan) << commandLine.errorText.toStdString();
    const ScanOptions& options = commandLine.options;
    EXPECT_TRUE(options.scanner.isEmpty());
    EXPECT_TRUE(options.preset.isNone());
    EXPECT_FALSE(options.adjustments.has_value());
    EXPECT_EQ(options.icc, IccRequest::FromSettings);
    EXPECT_EQ(options.resolution, 300);
    EXPECT_EQ(options.source, SourceRequest::Automatic);
    EXPECT_EQ(options.pages, 1);
    // kA4 is 210 by 297 mm at 300 units per inch: 210 / 25.4 × 300 = 2480.3 rounds to 2480, and
    // 297 / 25.4 × 300 = 3507.9 rounds to 3508.
    EXPECT_EQ(options.area, kA4);
    EXPECT_EQ(options.output, "page.png");
    EXPECT_EQ(options.format, OutputFormat::Png);
    EXPECT_FALSE(options.quiet);
}

// "--root" is accepted among the scan options but is not part of ScanOptions. The ICC value is
// matched in any case ("OFF"). "--pages all" becomes kAllPages, and the format comes from the
// ".pdf" extension.
TEST(ScanCommandLine, ReadsEveryOptionOfAScan)
{
    const CommandLine commandLine =
        parse({"--root", "/somewhere", "--scanner", "Tintovar Flatbed ADF", "--preset", "2", "--icc", "OFF",
               "--resolution", "600", "--source", "feeder", "--pages", "all", "--area", "letter", "--output",
               "letter.pdf", "--quiet"});

    ASSERT_EQ(commandLine.action, Action::Scan) << commandLine.errorText.toStdString();
    const ScanOptions& options = commandLine.options;
    EXPECT_EQ(options.scanner, "Tintovar Flatbed ADF");
    EXPECT_EQ(options.preset, (PresetRequest{2, {}}));
    EXPECT_EQ(options.icc, IccRequest::Off);
    EXPECT_EQ(options.resolution, 600);
    EXPECT_EQ(options.source, SourceRequest::Feeder);
    EXPECT_EQ(options.pages, kAllPages);
    // Letter is 8.5 by 11 inches, so at 300 units per inch it is 2550 by 3300.
    EXPECT_EQ(options.area, (scanner::ScanWindow{2550, 3300}));
    EXPECT_EQ(options.format, OutputFormat::Pdf);
    EXPECT_TRUE(options.quiet);
}

// A number names a preset by position and leaves the label empty. Any other text is a label with
// number 0. "None" means no preset at all.
TEST(ScanCommandLine, PresetsByNumberByLabelOrNone)
{
    EXPECT_EQ(parse({"--preset", "10", "-o", "a.png"}).options.preset, (PresetRequest{10, {}}));
    EXPECT_EQ(parse({"--preset", "Custom 3", "-o", "a.png"}).options.preset, (PresetRequest{0, "Custom 3"}));
    EXPECT_TRUE(parse({"--preset", "None", "-o", "a.png"}).options.preset.isNone());
}

// Brightness, contrast, highlight, shadow and gamma fill Adjustments in that order. Gamma is
// stored as tenths, so 2.3 becomes position 23.
TEST(ScanCommandLine, AdjustmentsInTheControlsUnitsWithGammaReadAsTheGammaBoxReadsIt)
{
    const CommandLine commandLine = parse({"--brightness", "-100", "--contrast", "100", "--highlight", "200",
                                           "--shadow", "0", "--gamma", "2.3", "-o", "a.png"});

    ASSERT_EQ(commandLine.action, Action::Scan) << commandLine.errorText.toStdString();
    EXPECT_EQ(commandLine.options.adjustments, (Adjustments{-100, 100, 200, 0, 23}));

    // Values left out keep their neutral settings.
    EXPECT_EQ(parse({"--gamma", "0.1", "-o", "a.png"}).options.adjustments, (Adjustments{0, 0, 255, 0, 1}));
    // Giving any one adjustment creates the whole set. The neutral values are brightness 0,
    // contrast 0, highlight 255, shadow 0 and gamma position 10 (1.0).
    EXPECT_EQ(parse({"--shadow", "12", "-o", "a.png"}).options.adjustments, (Adjustments{0, 0, 255, 12, 10}));
    // Every one-decimal gamma gets its own position.
    for (int position = 1; position <= 30; ++position) {
        // Formats 0.1 through 3.0 with one decimal. A conversion that truncated instead of
        // rounding, and so read "0.7" as 6, would fail on that position.
        const QString gamma = QString::number(position / 10.0, 'f', 1);
        EXPECT_EQ(parse({"--gamma", gamma, "-o", "a.png"}).options.adjustments->gammaPosition, position)
            << gamma.toStdString();
    }
}

struct FormatCase {
    QStringList arguments;
    OutputFormat format;
};

// The extension is matched in any case ("a.JPG"), with jpg/jpeg, tif/tiff and pnm/ppm as pairs.
// The output "-" gives PNM. A named --format, itself in any case, wins over the extension and also
// serves an output with no extension.
TEST(ScanCommandLine, TakesTheFormatFromTheExtensionUnlessOneIsNamed)
{
    const FormatCase cases[] = {
        {{"-o", "a.png"}, OutputFormat::Png},        {{"-o", "a.JPG"}, OutputFormat::Jpeg},
        {{"-o", "a.jpeg"}, OutputFormat::Jpeg},      {{"-o", "a.tif"}, OutputFormat::Tiff},
        {{"-o", "a.tiff"}, OutputFormat::Tiff},      {{"-o", "a.pdf"}, OutputFormat::Pdf},
        {{"-o", "a.pnm"}, OutputFormat::Pnm},        {{"-o", "a.ppm"}, OutputFormat::Pnm},
        {{"-o", "-"}, OutputFormat::Pnm},            {{"-o", "a.png", "--format", "tiff"}, OutputFormat::Tiff},
        {{"-o", "scan", "--format", "JPEG"}, OutputFormat::Jpeg},
        {{"-o", "-", "--format", "pnm"}, OutputFormat::Pnm},
    };
    for (const FormatCase& formatCase : cases) {
        const CommandLine commandLine = parse(formatCase.arguments);
        // Stops at the first refused case and prints the arguments, so the failing line can be
        // found among the cases.
        ASSERT_EQ(commandLine.action, Action::Scan) << formatCase.arguments.join(' ').toStdString() << ": "
                                                    << commandLine.errorText.toStdString();
        EXPECT_EQ(commandLine.options.format, formatCase.format) << formatCase.arguments.join(' ').toStdString();
    }
}

// reasonContains is UTF-8 text that must appear somewhere in errorText. It is a fragment, not the
// whole message, and some fragments use curly quotes, so it goes through fromUtf8 before the
// comparison.
struct RefusedCase {
    QStringList arguments;
    const char* reasonContains;
};

// Google Test picks up this overload to name each parameter in failure output by its joined
// arguments instead of a byte dump.
void PrintTo(const RefusedCase& refused, std::ostream* out)
{
    *out << refused.arguments.join(' ').toStdString();
}

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, IsRefusedWithItsReason)
{
    const RefusedCase& refused = GetParam();
    const CommandLine commandLine = parse(refused.arguments);

    // Every refusal must come back as Action::Refuse, carry its reason, and fit on one line.
    EXPECT_EQ(commandLine.action, Action::Refuse);
    EXPECT_TRUE(commandLine.errorText.contains(QString::fromUtf8(refused.reasonContains)))
        << commandLine.errorText.toStdString();
    EXPECT_FALSE(commandLine.errorText.contains(QLatin1Char('\n')));
}

// Besides the range limits, these cases refuse combinations: "-" with any format but PNM, a preset
// together with an adjustment, preset 0, more than one page from the flatbed, and a repeated
// option. Unknown arguments and options are named back in the error.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLine,
    ::testing::Values(
        RefusedCase{{}, "no output file"}, RefusedCase{{"-o", ""}, "needs a file name"},
        RefusedCase{{"-o", "a.bmp"}, "cannot tell the format of “a.bmp”"},
        RefusedCase{{"-o", "a.png", "--format", "gif"}, "--format takes"},
        RefusedCase{{"-o", "-", "--format", "png"}, "PNM only"},
        RefusedCase{{"-o", "a.png", "--brightness", "101"}, "--brightness takes a whole number from -100 to 100"},
        RefusedCase{{"-o", "a.png", "--contrast", "-101"}, "--contrast takes"},
        RefusedCase{{"-o", "a.png", "--highlight", "256"}, "--highlight takes a whole number from 0 to 255"},
        RefusedCase{{"-o", "a.png", "--shadow", "-1"}, "--shadow takes"},
        RefusedCase{{"-o", "a.png", "--brightness", "1.5"}, "--brightness takes"},
        RefusedCase{{"-o", "a.png", "--gamma", "3.1"}, "--gamma takes a number from 0.1 to 3.0"},
        RefusedCase{{"-o", "a.png", "--gamma", "0.05"}, "--gamma takes"},
        RefusedCase{{"-o", "a.png", "--gamma", "fast"}, "--gamma takes"},
        RefusedCase{{"-o", "a.png", "--preset", "1", "--gamma", "2"}, "exclude each other"},
        RefusedCase{{"-o", "a.png", "--preset", "0"}, "start at 1"},
        RefusedCase{{"-o", "a.png", "--icc", "maybe"}, "--icc takes “on” or “off”"},
        RefusedCase{{"-o", "a.png", "--resolution", "0"}, "--resolution takes a whole number from 1 to 65535"},
        RefusedCase{{"-o", "a.png", "--resolution", "65536"}, "--resolution takes"},
        RefusedCase{{"-o", "a.png", "--source", "glass"}, "--source takes “flatbed” or “feeder”"},
        RefusedCase{{"-o", "a.png", "--pages", "0"}, "--pages takes"},
        RefusedCase{{"-o", "a.png", "--pages", "some"}, "--pages takes"},
        RefusedCase{{"-o", "a.png", "--source", "flatbed", "--pages", "2"}, "needs the feeder"},
        RefusedCase{{"-o", "a.png", "--area", "A5"}, "--area takes"},
        RefusedCase{{"-o", "a.png", "--area", "0x10"}, "--area takes"},
        RefusedCase{{"-o", "a.png", "--area", "6000x10"}, "--area takes"},
        RefusedCase{{"-o", "a.png", "--resolution", "300", "--resolution", "600"}, "more than once"},
        RefusedCase{{"-o", "a.png", "extra"}, "unexpected argument “extra”"},
        RefusedCase{{"-o", "a.png", "--colour"}, "colour"}));

// Help wins even over a value that would be refused (brightness 900). List may follow --root, and
// neither list nor help needs an output file.
TEST(ScanCommandLine, HelpVersionAndListNeedNothingElse)
{
    EXPECT_EQ(parse({"--help"}).action, Action::Help);
    EXPECT_EQ(parse({"-h", "--brightness", "900"}).action, Action::Help);
    EXPECT_EQ(parse({"--version"}).action, Action::Version);
    EXPECT_EQ(parse({"--list"}).action, Action::List);
    EXPECT_EQ(parse({"--root", "/x", "--list"}).action, Action::List);
}

// The usage text must mention every option, the TINTOVAR_ROOT variable, the sample installer and
// the exit status.
TEST(ScanCommandLine, TheUsageNamesEveryOptionAndExitStatus)
{
    const QString usage = usageText();
    for (const char* option : {"--root", "TINTOVAR_ROOT", "--list", "--scanner", "--preset", "--brightness",
                               "--contrast", "--highlight", "--shadow", "--gamma", "--icc", "--resolution",
                               "--source", "--pages", "--area", "--output", "--format", "--quiet", "tintovar-sample",
                               "Exit status"}) {
        EXPECT_TRUE(usage.contains(QLatin1String(option))) << option;
    }
}

// A window of std::nullopt means parseArea must reject the text.
struct AreaCase {
    const char* text;
    std::optional<scanner::ScanWindow> window;
};

// Millimetres become units by mm / 25.4 × 300, rounded. For example, 100 → 1181.1 → 1181 and 50 →
// 590.6 → 591. Names and the "x" separator are matched in any case, with spaces allowed around it.
// 5500 mm (64961) is accepted but 5501 is not. 0.01 mm rounds to 0 units, and one number or three
// numbers are refused.
TEST(ScanArea, NamedSizesAndMillimetresInRecordUnits)
{
    const AreaCase cases[] = {
        {"A4", kA4},
        {"a4", kA4},
        {"Letter", scanner::ScanWindow{2550, 3300}},
        {"legal", scanner::ScanWindow{2550, 4200}},
        {"210x297", kA4},
        {"100 X 50", scanner::ScanWindow{1181, 591}},
        {"25.4x.254", scanner::ScanWindow{300, 3}},
        {"5500x5500", scanner::ScanWindow{64961, 64961}},
        {"0.01x10", std::nullopt},  // under half a unit across
        {"5501x10", std::nullopt},
        {"-5x10", std::nullopt},
        {"10", std::nullopt},
        {"10x10x10", std::nullopt},
        {"", std::nullopt},
    };
    // parseArea returns an optional, so a refusal compares equal only to std::nullopt.
    for (const AreaCase& area : cases)
        EXPECT_EQ(parseArea(QString::fromUtf8(area.text)), area.window) << area.text;
}

} // namespace
} // namespace tintovar::cli
