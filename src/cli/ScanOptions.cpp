/*
 * Turns the tintovar-scan argument list into a CommandLine. parseCommandLine lets
 * QCommandLineParser split the arguments against the fixed option set and settles parse errors,
 * help, version, stray arguments and --list first. Only after that does it hand the parser to an
 * OptionReader, which fills one ScanOptions. The read* helpers run in a fixed order and share that
 * reader. Its first refusal becomes the single error line, and each helper returns false at once
 * so the chain stops there. Small name tables for paper sizes and formats also serve parseArea,
 * formatFromFileName and formatName, which callers can use outside parsing.
 */
#include "cli/ScanOptions.h"

#include "imaging/AdjustmentRules.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace tintovar::cli {

namespace {

// A paper size in millimetres, converted to record units only when parseArea matches its name.
struct NamedArea {
    QStringView name;
    double widthMillimetres;
    double lengthMillimetres;
};

// Names match case-insensitively after trimming, so "a4" or " Letter " select an entry.
constexpr std::array<NamedArea, 3> kNamedAreas{{
    {u"A4", 210.0, 297.0},
    {u"letter", 215.9, 279.4},
    {u"legal", 215.9, 355.6},
}};

struct NamedFormat {
    QStringView name;
    OutputFormat format;
};

// The names --format takes, then the further extensions that name a format.
constexpr std::array<NamedFormat, 5> kFormatNames{{
    {u"png", OutputFormat::Png},
    {u"jpeg", OutputFormat::Jpeg},
    {u"tiff", OutputFormat::Tiff},
    {u"pdf", OutputFormat::Pdf},
    {u"pnm", OutputFormat::Pnm},
}};
// Only formatFromFileName consults these, so "-o page.jpg" gives Jpeg but "--format jpg" is
// refused, since formatNamed searches kFormatNames alone.
constexpr std::array<NamedFormat, 3> kFurtherExtensions{{
    {u"jpg", OutputFormat::Jpeg},
    {u"tif", OutputFormat::Tiff},
    {u"ppm", OutputFormat::Pnm},
}};

// Case-insensitive lookup in kFormatNames only: "PNG" gives Png, while "jpg" or an empty extension
// gives nothing.
std::optional<OutputFormat> formatNamed(const QString& name)
{
    for (const NamedFormat& entry : kFormatNames) {
        if (name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.format;
    }
    return std::nullopt;
}

// The option names, so that parsing and reading agree.
constexpr QStringView kRoot = u"root";
constexpr QStringView kList = u"list";
constexpr QStringView kScanner = u"scanner";
constexpr QStringView kPreset = u"preset";
constexpr QStringView kBrightness = u"brightness";
constexpr QStringView kContrast = u"contrast";
constexpr QStringView kHighlight = u"highlight";
constexpr QStringView kShadow = u"shadow";
constexpr QStringView kGamma = u"gamma";
constexpr QStringView kIcc = u"icc";
constexpr QStringView kResolution = u"resolution";
constexpr QStringView kSource = u"source";
constexpr QStringView kPages = u"pages";
constexpr QStringView kArea = u"area";
constexpr QStringView kOutput = u"output";
constexpr QStringView kFormat = u"format";
constexpr QStringView kQuiet = u"quiet";
constexpr QStringView kHelp = u"help";
constexpr QStringView kVersion = u"version";

// The option carries a value but no description, because help text comes from usageText rather
// than from the parser.
QCommandLineOption valueOption(QStringList names, const QString& valueName)
{
    return QCommandLineOption(std::move(names), QString(), valueName);
}

// The parser refuses any option not declared here, so "root" must be declared even though nothing
// in this file reads its value.
QList<QCommandLineOption> allOptions()
{
    return {
        valueOption({kRoot.toString()}, QStringLiteral("DIR")),
        QCommandLineOption(kList.toString()),
        valueOption({kScanner.toString()}, QStringLiteral("NAME")),
        valueOption({kPreset.toString()}, QStringLiteral("N|LABEL|none")),
        valueOption({kBrightness.toString()}, QStringLiteral("N")),
        valueOption({kContrast.toString()}, QStringLiteral("N")),
        valueOption({kHighlight.toString()}, QStringLiteral("N")),
        valueOption({kShadow.toString()}, QStringLiteral("N")),
        valueOption({kGamma.toString()}, QStringLiteral("G")),
        valueOption({kIcc.toString()}, QStringLiteral("on|off")),
        valueOption({kResolution.toString()}, QStringLiteral("DPI")),
        valueOption({kSource.toString()}, QStringLiteral("flatbed|feeder")),
        valueOption({kPages.toString()}, QStringLiteral("N|all")),
        valueOption({kArea.toString()}, QStringLiteral("A4|letter|legal|WxH")),
        valueOption({QStringLiteral("o"), kOutput.toString()}, QStringLiteral("FILE")),
        valueOption({kFormat.toString()}, QStringLiteral("FORMAT")),
        QCommandLineOption(QStringList{QStringLiteral("q"), kQuiet.toString()}),
        QCommandLineOption(QStringList{QStringLiteral("h"), kHelp.toString()}),
        QCommandLineOption(kVersion.toString()),
    };
}

// Reads the options one by one; the first refusal stops it and says why.
class OptionReader {
public:
    // Keeps a reference, so the parser must outlive the reader.
    explicit OptionReader(const QCommandLineParser& parser)
        : m_parser(parser)
    {
    }

    bool isSet(QStringView name) const { return m_parser.isSet(name.toString()); }
    QString value(QStringView name) const { return m_parser.value(name.toString()); }

    // An option given twice is refused: which one counts would be a guess.
    bool givenAtMostOnce(QStringView name)
    {
        // values() returns every occurrence, so "--resolution 300 --resolution 600" yields two
        // entries and is refused.
        if (m_parser.values(name.toString()).size() <= 1)
            return true;
        return refuse(QStringLiteral("--%1 is given more than once").arg(name));
    }

    // A whole decimal number in minimum..maximum, or the option's default
    // when it is absent.
    bool readInteger(QStringView name, int minimum, int maximum, int& target)
    {
        // When the option is absent, target is left as it was, so the value it already held serves
        // as the default.
        if (!isSet(name))
            return true;
        bool isNumber = false;
        // toInt fails on trailing text or a number beyond int, so "300dpi" is refused like any
        // other non-number.
        const int number = value(name).toInt(&isNumber, 10);
        if (isNumber && number >= minimum && number <= maximum) {
            target = number;
            return true;
        }
        return refuse(QStringLiteral("--%1 takes a whole number from %2 to %3, not “%4”")
                          .arg(name)
                          .arg(minimum)
                          .arg(maximum)
                          .arg(value(name)));
    }

    // Keeps only the first text and always returns false, so callers can write "return
    // refuse(...)" and an earlier message is never overwritten.
    bool refuse(const QString& text)
    {
        if (m_errorText.isEmpty())
            m_errorText = text;
        return false;
    }

    const QString& errorText() const { return m_errorText; }

private:
    const QCommandLineParser& m_parser;
    QString m_errorText;
};

bool readAdjustments(OptionReader& reader, ScanOptions& options)
{
    // Adjustments stay empty unless one of the five options is given. The unnamed ones then take
    // the struct's defaults: "--gamma 2" alone gives brightness 0, contrast 0, highlight 255,
    // shadow 0.
    const bool anyGiven = reader.isSet(kBrightness) || reader.isSet(kContrast) || reader.isSet(kHighlight)
                          || reader.isSet(kShadow) || reader.isSet(kGamma);
    if (!anyGiven)
        return true;
    // Only presence is tested, so even "--preset none" together with an adjustment option is
    // refused.
    if (reader.isSet(kPreset))
        return reader.refuse(QStringLiteral("--preset and the adjustment options exclude each other: a preset "
                                            "brings its own table"));

    Adjustments adjustments;
    if (!reader.readInteger(kBrightness, -100, 100, adjustments.brightness)
        || !reader.readInteger(kContrast, -100, 100, adjustments.contrast)
        || !reader.readInteger(kHighlight, 0, 255, adjustments.highlight)
        || !reader.readInteger(kShadow, 0, 255, adjustments.shadow))
        return false;
    if (reader.isSet(kGamma)) {
        const QString text = reader.value(kGamma);
        bool isNumber = false;
        const double gamma = text.toDouble(&isNumber);
        // The negated range test also refuses NaN, since every comparison with NaN is false. Text
        // such as "abc" already fails isNumber.
        if (!isNumber || !(gamma >= 0.1 && gamma <= 3.0))
            return reader.refuse(QStringLiteral("--gamma takes a number from 0.1 to 3.0, not “%1”").arg(text));
        // In tenths, as the dialog's gamma box reads what is typed into it.
        adjustments.gammaPosition = imaging::gammaPositionFromText(text);
    }
    // Assigned only after every check passes, so a refusal leaves options.adjustments empty.
    options.adjustments = adjustments;
    return true;
}

bool readPreset(OptionReader& reader, ScanOptions& options)
{
    if (!reader.isSet(kPreset))
        return true;
    // Trimming makes " 2 " read as number 2, and "none" in any case leaves the request as none.
    const QString text = reader.value(kPreset).trimmed();
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.isEmpty())
        return reader.refuse(QStringLiteral("--preset takes a number, a label or “none”"));
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 10);
    // Any text that is not a whole number becomes a label, e.g. "Custom 2". Whether a preset with
    // that label exists is not checked here.
    if (!isNumber) {
        options.preset.label = text;
        return true;
    }
    // Zero and negatives are refused, because number 0 with no label is what PresetRequest::isNone
    // reads as no preset.
    if (number < 1)
        return reader.refuse(QStringLiteral("--preset numbers start at 1, not %1").arg(number));
    options.preset.number = number;
    return true;
}

template <typename Value>
struct Alternative {
    QStringView name;
    Value value;
};

// One of two words; `chosen` keeps its default when the option is absent.
template <typename Value>
bool readChoice(OptionReader& reader, QStringView name, Alternative<Value> first, Alternative<Value> second,
                Value& chosen)
{
    if (!reader.isSet(name))
        return true;
    const QString text = reader.value(name);
    // Tries the two words in order, comparing case-insensitively. The first match wins, and a
    // match leaves the refusal unreached.
    for (const Alternative<Value>& alternative : {first, second}) {
        if (text.compare(alternative.name, Qt::CaseInsensitive) == 0) {
            chosen = alternative.value;
            return true;
        }
    }
    // The multi-argument arg fills %1 to %4 in one pass, so a "%" inside the user's text is not
    // substituted again.
    return reader.refuse(
        QStringLiteral("--%1 takes “%2” or “%3”, not “%4”").arg(name, first.name, second.name, text));
}

bool readSourceAndPages(OptionReader& reader, ScanOptions& options)
{
    if (!readChoice(reader, kSource, {u"flatbed", SourceRequest::Flatbed}, {u"feeder", SourceRequest::Feeder},
                    options.source))
        return false;

    // "all" maps to kAllPages (0), a value readInteger could never produce, since its minimum is
    // 1.
    if (reader.isSet(kPages)) {
        if (reader.value(kPages).compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
            options.pages = kAllPages;
        else if (!reader.readInteger(kPages, 1, std::numeric_limits<int>::max(), options.pages))
            return false;
    }
    // Only an explicit "--source flatbed" is refused. With Automatic, several pages are accepted
    // here and the feeder is chosen later. Example: "--pages all --source flatbed" is refused.
    if (options.wantsSeveralPages() && options.source == SourceRequest::Flatbed)
        return reader.refuse(QStringLiteral("--pages other than 1 needs the feeder: the flatbed holds one page"));
    return true;
}

bool readOutput(OptionReader& reader, ScanOptions& options)
{
    // -o is the one option a scan cannot do without; every other option has a default.
    if (!reader.isSet(kOutput))
        return reader.refuse(QStringLiteral("no output file: give one with -o FILE, or -o - for PNM on standard "
                                            "output"));
    options.output = reader.value(kOutput);
    if (options.output.isEmpty())
        return reader.refuse(QStringLiteral("-o needs a file name"));

    std::optional<OutputFormat> format;
    if (reader.isSet(kFormat)) {
        format = formatNamed(reader.value(kFormat));
        if (!format)
            return reader.refuse(
                QStringLiteral("--format takes png, jpeg, tiff, pdf or pnm, not “%1”").arg(reader.value(kFormat)));
    }
    // "-" forces PNM without looking at any extension, and a --format naming anything but pnm is
    // refused.
    if (options.output == kStandardOutput) {
        if (format && *format != OutputFormat::Pnm)
            return reader.refuse(QStringLiteral("standard output (-o -) takes PNM only"));
        options.format = OutputFormat::Pnm;
        return true;
    }
    // An explicit --format wins over the extension: "-o scan.png --format pdf" gives Pdf.
    if (!format)
        format = formatFromFileName(options.output);
    if (!format)
        return reader.refuse(QStringLiteral("cannot tell the format of “%1” from its extension: use .png, .jpg, "
                                            ".tif, .pdf or .pnm, or --format")
                                 .arg(options.output));
    options.format = *format;
    return true;
}

bool readScanOptions(OptionReader& reader, ScanOptions& options)
{
    // Duplicates are checked before any value is read, so no later value() call has to choose
    // between repeats. --quiet is not in this list, so repeating it is accepted.
    for (const QStringView name : {kScanner, kPreset, kBrightness, kContrast, kHighlight, kShadow, kGamma, kIcc,
                                   kResolution, kSource, kPages, kArea, kOutput, kFormat}) {
        if (!reader.givenAtMostOnce(name))
            return false;
    }
    // Empty when the option is absent, which leaves the choice to the scanner list's preselection.
    options.scanner = reader.value(kScanner);
    options.quiet = reader.isSet(kQuiet);

    // Runs before readAdjustments, and that order fixes which refusal is reported. With "--preset
    // 0 --gamma 2", the preset message wins.
    if (!readPreset(reader, options) || !readAdjustments(reader, options))
        return false;

    if (!readChoice(reader, kIcc, {u"on", IccRequest::On}, {u"off", IccRequest::Off}, options.icc))
        return false;

    // The scan record keeps resolutions in 16 bits; what the scanner takes
    // within that, its driver decides.
    if (!reader.readInteger(kResolution, 1, std::numeric_limits<std::uint16_t>::max(), options.resolution))
        return false;
    // Source must be settled before pages, because the flatbed test in readSourceAndPages reads
    // options.source.
    if (!readSourceAndPages(reader, options))
        return false;

    // An absent --area parses "A4", so only a given value can fail, and the refusal quotes that
    // value.
    const std::optional<scanner::ScanWindow> area =
        parseArea(reader.isSet(kArea) ? reader.value(kArea) : QStringLiteral("A4"));
    if (!area)
        return reader.refuse(QStringLiteral("--area takes A4, letter, legal or WIDTHxLENGTH in millimetres (at most "
                                            "5500 each), not “%1”")
                                 .arg(reader.value(kArea)));
    options.area = *area;
    // Output is read last, so a missing -o is reported only when every earlier option passed.
    return readOutput(reader, options);
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Compacted short options make "-qo out.png" mean -q -o out.png. They also make "-list" read
    // as -l -i -s -t, which the parser refuses as unknown options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions(allOptions());

    CommandLine commandLine;
    // Unknown options and missing values end here with Qt's message. The action stays Refuse.
    if (!parser.parse(arguments)) {
        commandLine.errorText = parser.errorText();
        return commandLine;
    }
    // Help and version win even over stray arguments or bad scan values, since those are checked
    // only afterwards.
    if (parser.isSet(kHelp.toString())) {
        commandLine.action = Action::Help;
        return commandLine;
    }
    if (parser.isSet(kVersion.toString())) {
        commandLine.action = Action::Version;
        return commandLine;
    }
    // Checked before --list, so "--list extra" is refused as well.
    if (!parser.positionalArguments().isEmpty()) {
        commandLine.errorText =
            QStringLiteral("unexpected argument “%1”").arg(parser.positionalArguments().constFirst());
        return commandLine;
    }
    // --list skips readScanOptions entirely, so other options given with it are neither checked
    // for repeats nor validated.
    if (parser.isSet(kList.toString())) {
        commandLine.action = Action::List;
        return commandLine;
    }

    OptionReader reader(parser);
    if (!readScanOptions(reader, commandLine.options)) {
        commandLine.errorText = reader.errorText();
        return commandLine;
    }
    commandLine.action = Action::Scan;
    return commandLine;
}

std::optional<scanner::ScanWindow> parseArea(const QString& text)
{
    // The trimmed text is used for both the name lookup and the pattern.
    const QString trimmed = text.trimmed();
    for (const NamedArea& area : kNamedAreas) {
        if (trimmed.compare(area.name, Qt::CaseInsensitive) == 0)
            return scanner::ScanWindow{scanner::recordUnitsFromMillimetres(area.widthMillimetres),
                                       scanner::recordUnitsFromMillimetres(area.lengthMillimetres)};
    }

    // Matches two unsigned decimals, each written as digits with an optional fraction or as a
    // leading point, joined by x, X or × with optional spaces. "100.5 X 50" and ".5x3" match;
    // "-5x3" and "1e3x2" do not.
    static const QRegularExpression sides(
        QStringLiteral("^(\\d+(?:\\.\\d*)?|\\.\\d+)\\s*[xX×]\\s*(\\d+(?:\\.\\d*)?|\\.\\d+)$"));
    const QRegularExpressionMatch match = sides.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const double width = match.captured(1).toDouble();
    const double length = match.captured(2).toDouble();
    // The record keeps the page in 16 bits of 1/300 inch: about 5548 mm.
    constexpr double kLongestSide = 5500.0;
    // 5500 mm is 5500 / 25.4 × 300 ≈ 64961 units, which stays below the 16-bit limit of 65535.
    if (width > kLongestSide || length > kLongestSide)
        return std::nullopt;
    const scanner::ScanWindow window{scanner::recordUnitsFromMillimetres(width),
                                     scanner::recordUnitsFromMillimetres(length)};
    // Refuses a side that converts to no units at all, such as the 0 in "0x297".
    if (window.width < 1 || window.length < 1)
        return std::nullopt;
    return window;
}

std::optional<OutputFormat> formatFromFileName(const QString& path)
{
    // suffix() takes the text after the last dot: "scan.tar.pdf" gives "pdf", while "scan" gives
    // an empty string that matches nothing.
    const QString extension = QFileInfo(path).suffix();
    if (const std::optional<OutputFormat> format = formatNamed(extension))
        return format;
    for (const NamedFormat& entry : kFurtherExtensions) {
        if (extension.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.format;
    }
    return std::nullopt;
}

// Returns the word --format accepts. The result is empty only for a value that kFormatNames lacks.
QString formatName(OutputFormat format)
{
    for (const NamedFormat& entry : kFormatNames) {
        if (entry.format == format)
            return entry.name.toString();
    }
    return {};
}

// PNG and JPEG return false: when there are several pages, each one goes to its own numbered file.
bool holdsSeveralPages(OutputFormat format)
{
    return format == OutputFormat::Tiff || format == OutputFormat::Pdf || format == OutputFormat::Pnm;
}

// Fixed text that must be kept in step by hand with allOptions, the ranges checked above and
// ExitCode.
QString usageText()
{
    return QStringLiteral(R"(Usage: tintovar-scan [--root DIR] --list
       tintovar-scan [--root DIR] [options] -o FILE

Scans pages with an installed scanner and writes them with the scanner's
colour conversion and a tuned preset applied, as the right-hand frame of
Tintovar shows them, at full resolution.

Scanners are found below the root: --root DIR, else the environment variable
TINTOVAR_ROOT, else ~/.local/share/tintovar (lay out sample scanners there
with tintovar-sample DIR).

  --list              list every scanner found, its sources and its presets
  --scanner NAME      the scanner's product name, as listed, in any case;
                      default: the only one, or the one Tintovar preselects
  --preset N|LABEL|none
                      apply stored preset N, or the one of that label
                      ("Custom 2"); default none
  --brightness N      -100..100 (0)     --contrast N   -100..100 (0)
  --highlight N       0..255 (255)      --shadow N     0..255 (0)
  --gamma G           0.1..3.0 (1.0)
                      a tone table from these values instead of a preset
  --icc on|off        the ICC conversion; default as hueset.ini says
  --resolution DPI    dots per inch, as the scanner accepts them (300)
  --source flatbed|feeder
                      default: the feeder when it holds paper, else the
                      flatbed; more than one page takes the feeder
  --pages N|all       pages from the feeder; all: until it is empty (1)
  --area A4|letter|legal|WxH
                      the page, WxH in millimetres (A4)
  -o, --output FILE   the file to write; "-" writes PNM to standard output
  --format png|jpeg|tiff|pdf|pnm
                      default: from FILE's extension
  -q, --quiet         no progress line
  -h, --help          this text
  --version           the version

Several pages go into one TIFF, PDF or PNM file; PNG and JPEG get a file
each, numbered: page.png becomes page-001.png, page-002.png and so on, and a
FILE with %d or %03d in it is numbered there. Files are written beside their
target and renamed over it once whole, so a failure or Ctrl-C never leaves a
part of a page; Ctrl-C stops the scanner after the current line.

Exit status: 0 done; 1 other failure (colour library, memory, preset file);
2 wrong command line; 3 no scanner found; 4 unknown scanner or preset;
5 driver failure; 6 feeder empty; 7 output not writable; 128 + N stopped by
signal N (130 for Ctrl-C).
)");
}

} // namespace tintovar::cli
