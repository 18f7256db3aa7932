/*
 * Carries out the two commands of the scanning tool: listing the scanners found and scanning pages
 * into files. Listing opens each scanner's driver only to name its sources, and counts presets
 * from the preset file's size. Scanning finds and picks a scanner, opens its driver and colour
 * library, and picks a tone table from adjustments or a preset. It then builds a LineProcessor
 * with or without colour conversion and hands it to a ScanJob. The job warms the lamp, picks the
 * source, prepares the page record and buffer, creates the output, and loops over pages. Each step
 * returns an optional Failure, which carries the exit code and message; the first failure is
 * reported once, with the "tintovar-scan: " prefix.
 */
#include "cli/ScanCommand.h"

#include "app/Settings.h"
#include "cli/LineProcessing.h"
#include "cli/PageOutput.h"
#include "cli/ProgressLine.h"
#include "cli/StopSignals.h"
#include "colour/ColourLink.h"
#include "i18n/LanguageText.h"
#include "imaging/AdjustmentRules.h"
#include "imaging/ToneTable.h"
#include "platform/Folders.h"
#include "presets/PresetBox.h"
#include "presets/PresetFile.h"
#include "presets/PresetValues.h"
#include "res/StringTable.h"
#include "scanner/Discovery.h"
#include "scanner/DriverLink.h"
#include "scanner/PreviewScan.h"
#include "scanner/ScanRequest.h"
#include "scanner/ScanSession.h"
#include "scanner/ScannerChoice.h"

#include <QFileInfo>

#include <optional>
#include <utility>

namespace tintovar::cli {

namespace {

// Why the scan ends early, and the exit code that names the cause.
struct Failure {
    // The process exit code returned for this failure.
    ExitCode code;
    // Reported after the "tintovar-scan: " prefix.
    QString text;
};

void report(QTextStream& errors, const QString& text)
{
    // Flushed at once, so the message is not held in the stream's buffer behind later writes.
    errors << "tintovar-scan: " << text << '\n';
    errors.flush();
}

// The status report, as the dialog's box shows it, on one line.
QString oneLine(const QString& text)
{
    QStringList parts;
    // Blank and whitespace-only lines are dropped and the others trimmed, so "Busy\n\n  Paper jam
    // \n" becomes "Busy; Paper jam".
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    }
    return parts.join(QStringLiteral("; "));
}

struct FoundScanner {
    QString productName;
    QString driverPath;
    QString folder;  // ends in "/"
};

FoundScanner scannerAt(const scanner::ScannerArrays& scanners, int index)
{
    // The three arrays run in parallel, so `index` must be valid in all of them.
    return {scanners.m_arrScannerNames.at(index), scanners.m_arrDriverFiles.at(index),
            scanners.m_arrScannerDirs.at(index)};
}

QString shownName(const QString& productName)
{
    // The placeholder keeps messages from opening with an empty name.
    return productName.isEmpty() ? QStringLiteral("(no product name)") : productName;
}

// The driver and the colour library of one scanner, set up as the main
// dialog's start-up sets them up. The driver is ended with TerminateDriver,
// as the dialog's close ends it.
class ScannerConnection {
public:
    // m_scanner is declared before m_language, so its folder is already set when the language is
    // read from the scanner's ini file.
    explicit ScannerConnection(FoundScanner scanner)
        : m_scanner(std::move(scanner))
        , m_language(app::readLanguageName(i18n::scannerIniPath(m_scanner.folder)))
    {
    }

    ~ScannerConnection()
    {
        // Only a loaded driver is ended, so a connection whose driver never loaded is destroyed
        // without a call into it.
        if (m_driver.isLoaded())
            m_driver.TerminateAndFree();
    }

    ScannerConnection(const ScannerConnection&) = delete;
    ScannerConnection& operator=(const ScannerConnection&) = delete;

    std::optional<Failure> openDriver()
    {
        // Initialisation is tried only after a successful load.
        if (m_driver.LoadDriver(m_scanner.driverPath) && m_driver.InitDriver())
            return std::nullopt;
        // The scanner's own "not found" text in its language, with a built-in fallback; the
        // driver's error text follows in brackets, as in "Name: Scanner not found! (reason)".
        const QString notFound =
            i18n::lookupText(i18n::scannerIniPath(m_scanner.folder), m_language, u"Err129",
                        QStringLiteral("Scanner not found!"), i18n::textCapacity);
        return Failure{ExitDriverFailure, QStringLiteral("%1: %2 (%3)")
                                              .arg(shownName(m_scanner.productName), notFound.trimmed(),
                                                   m_driver.errorText())};
    }

    std::optional<Failure> openColourLibrary(const platform::Folders& folders)
    {
        // Unlike a driver failure, a colour library failure ends with ExitOtherFailure.
        if (m_colour.LoadColorLibrary(m_scanner.productName, m_scanner.folder, folders.colourFolder()))
            return std::nullopt;
        return Failure{ExitOtherFailure, QStringLiteral("%1: %2 (%3)")
                                             .arg(shownName(m_scanner.productName),
                                                  QString::fromUtf8(res::text::VersionNotSupported),
                                                  m_colour.failureText())};
    }

    // The scanner's status after a failure, as the dialog's report words it.
    QString statusReport() const
    {
        // The status is read from the driver on each call, so the report shows its state at the
        // moment of the failure.
        return oneLine(scanner::statusReportText(scanner::readScannerStatus(m_driver),
                                                 i18n::scannerIniPath(m_scanner.folder), m_language));
    }

    // The word for "preset" in the scanner's language, as the preset box
    // shows it.
    QString presetLabel() const
    {
        return i18n::lookupText(i18n::vizudIniPath(m_scanner.folder), m_language, u"Custom", QStringLiteral("Custom"),
                           i18n::labelCapacity);
    }

    const FoundScanner& scanner() const { return m_scanner; }
    const scanner::DriverLink& driver() const { return m_driver; }
    const colour::ColourLink& colour() const { return m_colour; }

private:
    // Must stay first: m_language's initialiser reads its folder.
    FoundScanner m_scanner;
    QString m_language;
    scanner::DriverLink m_driver;
    colour::ColourLink m_colour;
};

QString sourcesText(const scanner::ScannerAbilityExRecord& ability)
{
    // Gives "flatbed, feeder" for a scanner with both, and an empty string for neither.
    QStringList sources;
    if (scanner::offersFlatbed(ability))
        sources << QStringLiteral("flatbed");
    if (scanner::offersFeeder(ability))
        sources << QStringLiteral("feeder");
    return sources.join(QStringLiteral(", "));
}

// Presets the file holds, judged by its length as the dialog counts them;
// the file is not opened, so a copy of the program at work on it is no
// obstacle to a listing.
int presetCountOnDisk(const QString& scannerFolder)
{
    // Only the file's size is read. A missing file counts as no presets.
    const QFileInfo file(platform::findExistingPath(presets::presetFilePath(scannerFolder)));
    return file.exists() ? presets::presetCountForFile(file.size()) : 0;
}

void listScanner(const FoundScanner& found, QTextStream& out)
{
    out << shownName(found.productName) << '\n';
    out << "  folder:  " << found.folder << '\n';

    // Each listed scanner gets its own connection, ended by its destructor before the next one is
    // listed. A driver that fails to open marks the sources unknown but does not stop the listing.
    ScannerConnection connection(found);
    if (const std::optional<Failure> failure = connection.openDriver())
        out << "  sources: unknown; " << failure->text << '\n';
    else
        out << "  sources: " << sourcesText(connection.driver().abilityEx()) << '\n';

    // Presets are counted from the file even when the driver did not open.
    const int presetCount = presetCountOnDisk(found.folder);
    if (presetCount == 0) {
        out << "  presets: none\n";
        return;
    }
    out << "  presets:\n";
    const QString label = connection.presetLabel();
    const QString valuesFile = app::valueIniPath(found.folder);
    // Preset values come from the values ini file, section by number, not from the preset file.
    for (int number = 1; number <= presetCount; ++number) {
        const presets::PresetValues values = presets::readPresetValues(valuesFile, number);
        // arg(number, 2) right-aligns the number in two places, so preset 3 shows as " 3".
        out << QStringLiteral("    %1  %2  brightness %3, contrast %4, highlight %5, shadow %6, gamma %7\n")
                   .arg(number, 2)
                   .arg(presets::presetDisplayName(label, number))
                   .arg(values.brightness)
                   .arg(values.contrast)
                   .arg(values.highlight)
                   .arg(values.shadow)
                   .arg(imaging::gammaText(values.gammaPosition).trimmed());
    }
}

std::optional<Failure> findScanners(const platform::Folders& folders, scanner::ScannerArrays& scanners)
{
    // FindScanners fills the parallel arrays; when it fails, the exit code is ExitNoScanner and
    // the text explains where no scanner was found.
    if (scanner::FindScanners(folders, scanners))
        return std::nullopt;
    return Failure{ExitNoScanner, scanner::noScannerFoundText(folders)};
}

// --- The scan -------------------------------------------------------------------

std::optional<Failure> chooseScanner(const scanner::ScannerArrays& scanners, const QString& wanted, int& index)
{
    // A negative index means no name matched; the failure then lists every name found, each in
    // quotes.
    index = scanner::preselectedScanner(scanners.m_arrScannerNames, wanted);
    if (index >= 0)
        return std::nullopt;
    QStringList names;
    for (const QString& name : scanners.m_arrScannerNames)
        names << QStringLiteral("“%1”").arg(name);
    return Failure{ExitUnknownScanner,
                   QStringLiteral("no scanner is named “%1”; found: %2").arg(wanted, names.join(QStringLiteral(", ")))};
}

// The number of the preset a label names: the label as the preset box shows
// it in the scanner's language, or the name of its section in the values
// file ("Custom 2").
int presetNumberForLabel(const QString& label, int presetCount, const QString& presetWord)
{
    // simplified() trims and collapses whitespace and the match ignores case, so "  custom   2 "
    // matches "Custom 2". The lowest-numbered match wins, and 0 means no match, which the caller
    // then reports as out of range.
    const QString wanted = label.simplified();
    for (int number = 1; number <= presetCount; ++number) {
        for (const QString& name : {presets::presetDisplayName(presetWord, number), presets::presetSectionName(number)}) {
            if (name.simplified().compare(wanted, Qt::CaseInsensitive) == 0)
                return number;
        }
    }
    return 0;
}

// The tone table the options ask for: a preset's stored one, or one built
// from adjustment values as the dialog builds it; none for neither.
std::optional<Failure> chooseToneTable(const ScanOptions& options, const ScannerConnection& connection,
                                       std::optional<imaging::ToneTable>& table)
{
    // Adjustment values take precedence over a preset, and the preset file is not opened.
    if (options.adjustments) {
        const Adjustments& values = *options.adjustments;
        imaging::ToneTable built;
        // Brightness and contrast are passed raised by 100 and the gamma position times ten, so a
        // brightness of -20 and a gamma position of 2 become 80 and 20.0.
        imaging::BuildToneTable(built, values.brightness + 100, values.contrast + 100, values.highlight,
                                values.shadow, static_cast<float>(values.gammaPosition * 10));
        table = built;
        return std::nullopt;
    }
    // With neither adjustments nor a preset, `table` stays empty.
    if (options.preset.isNone())
        return std::nullopt;

    presets::PresetFile presetFile;
    // A preset file that cannot be opened ends the scan with the file's own message.
    if (!presetFile.open(presets::presetFilePath(connection.scanner().folder)))
        return Failure{ExitOtherFailure, presetFile.errorMessage()};
    const int presetCount = presetFile.presetCount();
    // A preset number given directly is used before any label.
    const int number = options.preset.number != 0
                           ? options.preset.number
                           : presetNumberForLabel(options.preset.label, presetCount, connection.presetLabel());
    // With three presets and preset 5 asked for, the message reads "Name has no preset 5; it has 3
    // (see --list)".
    if (number < 1 || number > presetCount) {
        const QString asked = options.preset.number != 0 ? QString::number(options.preset.number)
                                                         : QStringLiteral("“%1”").arg(options.preset.label);
        return Failure{ExitUnknownScanner, QStringLiteral("%1 has no preset %2; it has %3 (see --list)")
                                               .arg(shownName(connection.scanner().productName), asked)
                                               .arg(presetCount)};
    }
    // readTable can come back empty; the file's message then explains why.
    table = presetFile.readTable(number);
    if (!table)
        return Failure{ExitOtherFailure, presetFile.errorMessage()};
    return std::nullopt;
}

LineProcessor chooseProcessing(const ScanOptions& options, const ScannerConnection& connection,
                               std::optional<imaging::ToneTable> table)
{
    // On always converts. FromSettings converts only if the scanner's hue settings file asks for
    // it. Any other request turns conversion off.
    const bool wanted = options.icc == IccRequest::On
                        || (options.icc == IccRequest::FromSettings
                            && app::readApplyIcc(app::huesetIniPath(connection.scanner().folder)));
    // Without conversion, a default PageConversion supplies the row converter and thread count.
    const colour::PageConversion conversion =
        wanted ? colour::pageConversion(connection.colour()) : colour::PageConversion{};
    return LineProcessor(conversion.convertRow, std::move(table), conversion.threads);
}

// One scan job: the lamp, the source, the pages and their output.
class ScanJob {
public:
    // The pipeline is built from m_processor, which is declared and so initialised before it. The
    // progress line is shown only without --quiet and when standard error is a terminal.
    ScanJob(const ScanOptions& options, ScannerConnection& connection, LineProcessor processor,
            QTextStream& errors)
        : m_options(options)
        , m_connection(connection)
        , m_processor(std::move(processor))
        , m_errors(errors)
        , m_session(connection.driver(), connection.colour())
        , m_pipeline(m_processor)
        , m_progress(stderr, !options.quiet && isTerminal(stderr))
    {
    }

    ExitCode run();

private:
    std::optional<Failure> warmUpLamp();
    std::optional<Failure> chooseSource(bool& useFeeder);
    std::optional<Failure> preparePage(bool useFeeder, scanner::ScanParameterRecord& record);
    std::optional<Failure> scanPages(const scanner::ScanParameterRecord& record, PageOutput& output);
    void startPage(const scanner::ScanParameterRecord& record, PageOutput& output);
    std::optional<Failure> endPage(const scanner::ScanParameterRecord& record, PageOutput& output);
    Failure driverFailure(const QString& what) const;
    Failure stopped() const;
    Failure feederEmpty() const;
    QString scannerName() const { return shownName(m_connection.scanner().productName); }

    // Both references belong to the caller, which must keep them alive for as long as the job
    // runs.
    const ScanOptions& m_options;
    ScannerConnection& m_connection;
    LineProcessor m_processor;
    QTextStream& m_errors;
    scanner::ScanSession m_session;
    // Ends before the session, whose page buffer it works in.
    LinePipeline m_pipeline;
    ProgressLine m_progress;
    // Counts only pages that endPage accepted; it tells "no paper at all" apart from "ran short
    // after some pages".
    int m_pagesScanned = 0;
    // Whether the output took the page's start; unset until the first line.
    std::optional<bool> m_pageStarted;
    // Started by run(); ends first, while the session it stops still exists.
    std::optional<StopSignals> m_stopSignals;
};

Failure ScanJob::driverFailure(const QString& what) const
{
    // For example "Name: the scan did not start (StartScan failed). status", where status is the
    // scanner's report flattened to one line.
    return Failure{ExitDriverFailure, QStringLiteral("%1: %2. %3").arg(scannerName(), what, m_connection.statusReport())};
}

Failure ScanJob::stopped() const
{
    // The exit code is ExitSignalBase plus the signal number; without stop signals, it is
    // ExitSignalBase itself.
    const int signalNumber = m_stopSignals ? m_stopSignals->received() : 0;
    return Failure{static_cast<ExitCode>(ExitSignalBase + signalNumber),
                   QStringLiteral("stopped; the scanner was stopped and no unfinished page was kept")};
}

Failure ScanJob::feederEmpty() const
{
    return Failure{ExitFeederEmpty,
                   QStringLiteral("%1: %2").arg(scannerName(), res::loadString(res::stringId::NoPaperInFeeder))};
}

std::optional<Failure> ScanJob::warmUpLamp()
{
    // Any result other than Ready or QueryFailed goes on to the wait.
    switch (m_session.checkLamp()) {
    case scanner::LampCheck::Ready:
        return std::nullopt;
    case scanner::LampCheck::QueryFailed:
        return driverFailure(QStringLiteral("the lamp cannot be asked for its state (GetLightStatus failed)"));
    case scanner::LampCheck::NeedsWarmUp:
        break;
    }
    // The notice is printed only when the progress line is shown, so quiet or piped runs stay
    // silent while waiting.
    if (m_progress.isShown())
        report(m_errors, QStringLiteral("waiting for the lamp to warm up"));
    // The wait ends early on a stop request, which is reported as a stop, not a driver failure.
    switch (m_session.waitForLamp()) {
    case scanner::LampWait::Ready:
        return std::nullopt;
    case scanner::LampWait::Stopped:
        return stopped();
    case scanner::LampWait::QueryFailed:
        break;
    }
    // Reached on QueryFailed and on any result the switch does not return for.
    return driverFailure(QStringLiteral("the lamp stopped answering while it warmed up (GetLightStatus failed)"));
}

std::optional<Failure> ScanJob::chooseSource(bool& useFeeder)
{
    const scanner::ScannerAbilityExRecord& ability = m_connection.driver().abilityEx();
    const auto lacks = [this](const char* source) {
        return Failure{ExitUsage, QStringLiteral("%1 has no %2").arg(scannerName(), QLatin1String(source))};
    };
    // A source named explicitly must be offered, or the scan ends with ExitUsage.
    switch (m_options.source) {
    case SourceRequest::Flatbed:
        useFeeder = false;
        return scanner::offersFlatbed(ability) ? std::nullopt : std::optional(lacks("flatbed"));
    case SourceRequest::Feeder:
        useFeeder = true;
        return scanner::offersFeeder(ability) ? std::nullopt : std::optional(lacks("feeder"));
    case SourceRequest::Automatic:
        break;
    }
    // An automatic choice with more than one page always needs the feeder.
    if (m_options.wantsSeveralPages()) {
        useFeeder = true;
        if (scanner::offersFeeder(ability))
            return std::nullopt;
        return Failure{ExitUsage, QStringLiteral("%1 has no feeder, and more than one page needs one").arg(scannerName())};
    }
    // For a single page the session decides; FeederEmpty ends the job with the no-paper message.
    switch (m_session.chooseSource()) {
    case scanner::SourceChoice::Flatbed:
        useFeeder = false;
        return std::nullopt;
    case scanner::SourceChoice::Feeder:
        useFeeder = true;
        return std::nullopt;
    case scanner::SourceChoice::FeederEmpty:
        break;
    }
    return feederEmpty();
}

std::optional<Failure> ScanJob::preparePage(bool useFeeder, scanner::ScanParameterRecord& record)
{
    // The area is converted to pixels at the requested resolution on both axes.
    const int pixels = scanner::pixelsAt(m_options.area.width, m_options.resolution);
    const int lines = scanner::pixelsAt(m_options.area.length, m_options.resolution);
    // Checked before the record's 16-bit fields could wrap them.
    if (pixels > scanner::kWidestUsableLine || lines > 0xFFFF || pixels < 1 || lines < 1) {
        // The message gives the computed size and the limits, so the user can shrink the area or
        // lower the resolution.
        return Failure{ExitUsage, QStringLiteral("a page of %1 x %2 pixels (the area at %3 dpi) is outside what a "
                                                 "scan can carry: 1 to %4 pixels a line, 1 to 65535 lines")
                                      .arg(pixels)
                                      .arg(lines)
                                      .arg(m_options.resolution)
                                      .arg(scanner::kWidestUsableLine)};
    }
    // The record comes from the area, resolution, source and driver abilities.
    record = scanner::prepareScanRecord(m_options.area, m_options.resolution, m_connection.driver().abilityEx(),
                                        useFeeder, m_connection.driver());
    const scanner::ImageGeometry geometry = scanner::CopyScanGeometry(record);
    // The geometry is checked a second time in the form the record holds it.
    if (!scanner::isUsableGeometry(geometry)) {
        return Failure{ExitUsage, QStringLiteral("a page of %1 x %2 pixels is outside what a scan can carry")
                                      .arg(geometry.width)
                                      .arg(geometry.height)};
    }
    // The session's page buffer is sized once from this geometry and reused for every page of the
    // job.
    if (!m_session.allocatePage(geometry))
        return Failure{ExitOtherFailure, scanner::pageBufferFailureText(scanner::pageBytes(geometry))};
    return std::nullopt;
}

// Only colour lines make a page here.
bool holdsColourLines(const scanner::ScanParameterRecord& record)
{
    // 24 bits is three 8-bit channels, the only layout the outputs take.
    return record.bitsPerPixel() == 24;
}

// Starts the page in the output once the driver has settled its shape, and
// has the pipeline hand the output each line once it is processed.
void ScanJob::startPage(const scanner::ScanParameterRecord& record, PageOutput& output)
{
    // Any other page is reported once it is read.
    if (!holdsColourLines(record)) {
        // Marks the shape as settled but unusable; endPage reports the bit depth once the page is
        // read.
        m_pageStarted = false;
        return;
    }
    // The page is a view of the session's buffer, with a row stride of scanLineBytes and the
    // record's horizontal resolution.
    const PageImage page{m_session.page().data(), record.pixelsPerLine(), record.lines(),
                         static_cast<int>(scanner::scanLineBytes(record)), record.xResolution()};
    m_pageStarted = output.startPage(page);
    // Lines are handed on as they come only when the output took the start and writes that way.
    if (*m_pageStarted && output.writesLinesAsTheyCome())
        m_pipeline.handLinesTo([&output](int count) { return output.addLines(count); });
}

std::optional<Failure> ScanJob::endPage(const scanner::ScanParameterRecord& record, PageOutput& output)
{
    // The pipeline must finish with the buffer before the page is judged; a false result means
    // handing lines to the output failed.
    const bool linesHandedOn = m_pipeline.finishPage();
    // A page with no lines never passed through startPage's check, so the depth is checked again
    // here.
    if (!holdsColourLines(record))
        return driverFailure(QStringLiteral("the driver changed the scan to %1 bits a pixel").arg(record.bitsPerPixel()));
    // A page of no lines had no first line to start it.
    if (!m_pageStarted)
        startPage(record, output);
    // Any of the three failures is an output failure, explained by the output's own text.
    if (!*m_pageStarted || !linesHandedOn || !output.endPage())
        return Failure{ExitOutputNotWritable, output.errorText()};
    ++m_pagesScanned;
    return std::nullopt;
}

std::optional<Failure> ScanJob::scanPages(const scanner::ScanParameterRecord& record, PageOutput& output)
{
    const int wanted = m_options.pages;
    // With kAllPages the loop ends only through a return, for example when the feeder runs empty.
    for (int page = 1; wanted == kAllPages || page <= wanted; ++page) {
        // Each page starts from the record as prepared: SetScanParameter may
        // rewrite the copy it is handed.
        scanner::ScanParameterRecord pageRecord = record;
        // Each line is converted and mapped on the pipeline's thread as soon
        // as it is in, while the driver reads the next, and the output takes
        // it from there.
        m_pipeline.startPage(m_session.page().data());
        // Cleared so that this page's first line starts it in the output, and so endPage can tell
        // that no line came.
        m_pageStarted.reset();
        // pageRecord is captured by reference, so startPage sees the record as SetScanParameter
        // left it.
        const auto lineRead = [this, &pageRecord, &output, page, wanted](int linesRead, int totalLines,
                                                                         std::span<std::uint8_t> line) {
            // By the first line SetScanParameter has had its say on the record.
            if (linesRead == 1)
                startPage(pageRecord, output);
            m_pipeline.linesArrived(linesRead, line.size());
            // update() redraws only when the page or the percentage changes.
            m_progress.update(page, wanted, linesRead, totalLines);
        };
        m_session.setLineRead(lineRead);
        // Blocks until the page ends, calling lineRead for each line read.
        const scanner::ScanResult result = m_session.readPage(pageRecord);
        // A page that was not read to its end, or that was stopped, is dropped from the pipeline
        // before anything is reported.
        if (result != scanner::ScanPageRead || m_session.stopRequested())
            m_pipeline.abandonPage();
        // A stop request outranks the driver's result, so a stopped scan always exits with the
        // signal code.
        if (m_session.stopRequested())
            return stopped();
        switch (result) {
        case scanner::ScanPageRead:
            if (std::optional<Failure> failure = endPage(pageRecord, output))
                return failure;
            continue;
        case scanner::ScanFeederEmpty:
            // When all pages are wanted, an empty feeder after at least one page is the normal
            // end.
            if (m_pagesScanned > 0 && wanted == kAllPages)
                return std::nullopt;
            if (m_pagesScanned == 0)
                return feederEmpty();
            // With five pages asked for and three scanned, this failure is returned; run() still
            // finishes the output, so the three pages are kept.
            return Failure{ExitFeederEmpty,
                           QStringLiteral("%1: the feeder ran empty after %2 of %3 pages; the pages scanned were kept")
                               .arg(scannerName())
                               .arg(m_pagesScanned)
                               .arg(wanted)};
        case scanner::ScanFeederQueryFailed:
            return driverFailure(QStringLiteral("the feeder cannot be asked for paper (GetADFStatus failed)"));
        case scanner::ScanParametersRefused:
            // The size reported is the one prepared, not the one the driver may have rewritten.
            return driverFailure(QStringLiteral("the scanner refused the scan (SetScanParameter: %1 x %2 pixels at "
                                                "%3 dpi)")
                                     .arg(record.pixelsPerLine())
                                     .arg(record.lines())
                                     .arg(m_options.resolution));
        case scanner::ScanStartFailed:
            return driverFailure(QStringLiteral("the scan did not start (StartScan failed)"));
        case scanner::ScanReadFailed:
            return driverFailure(QStringLiteral("reading page %1 failed (ReadScan failed)").arg(page));
        case scanner::ScanStopFailed:
            return driverFailure(QStringLiteral("the scanner did not stop after page %1 (StopScan failed)").arg(page));
        case scanner::ScanStopped:
            return stopped();
        }
    }
    // Reached only after all the pages asked for have been read.
    return std::nullopt;
}

ExitCode ScanJob::run()
{
    // From here a signal stops the session: at once in the lamp wait, after
    // the current line while reading.
    m_stopSignals.emplace([this](int) { m_session.requestStop(); });
    // Ends the progress line first, so the message starts on a line of its own.
    const auto fail = [this](const Failure& failure) {
        m_progress.end();
        report(m_errors, failure.text);
        return failure.code;
    };

    if (std::optional<Failure> failure = warmUpLamp())
        return fail(*failure);
    bool useFeeder = false;
    if (std::optional<Failure> failure = chooseSource(useFeeder))
        return fail(*failure);
    scanner::ScanParameterRecord record;
    if (std::optional<Failure> failure = preparePage(useFeeder, record))
        return fail(*failure);

    // Files are numbered only for a format that holds one page per file, and only when several
    // pages are wanted or the output name has a number placeholder.
    const bool numbered = !holdsSeveralPages(m_options.format)
                          && (m_options.wantsSeveralPages() || hasNumberPlaceholder(m_options.output));
    const std::unique_ptr<PageOutput> output = makePageOutput(m_options.format, m_options.output, numbered);
    // The output is prepared before any page is read, so an unwritable output fails before the
    // scan starts.
    if (!output->prepare())
        return fail({ExitOutputNotWritable, output->errorText()});

    const std::optional<Failure> failure = scanPages(record, *output);
    // The job is ended whatever the page loop returned.
    m_session.endJob();
    m_progress.end();

    // A stop request outranks any other outcome.
    if (m_session.stopRequested())
        return fail(stopped());
    // Running short after some pages is the one failure that still lets the output be finished.
    const bool feederRanShort = failure && failure->code == ExitFeederEmpty && m_pagesScanned > 0;
    if (failure && !feederRanShort)
        return fail(*failure);
    // Runs before the short-feeder failure is reported, so the pages already scanned are written.
    if (!output->finish())
        return fail({ExitOutputNotWritable, output->errorText()});
    if (failure)
        return fail(*failure);
    return ExitSuccess;
}

} // namespace

ExitCode listScanners(const platform::Folders& folders, QTextStream& out, QTextStream& errors)
{
    scanner::ScannerArrays scanners;
    // When no scanner is found, the failure is reported and its code returned; otherwise the
    // listing always succeeds, whatever each driver did.
    if (std::optional<Failure> failure = findScanners(folders, scanners)) {
        report(errors, failure->text);
        return failure->code;
    }
    for (int index = 0; index < scanners.m_arrScannerNames.size(); ++index)
        listScanner(scannerAt(scanners, index), out);
    out.flush();
    return ExitSuccess;
}

// Each step's failure is reported and its code returned, so at most one message is printed on this
// path before the job starts.
ExitCode scanPages(const ScanOptions& options, const platform::Folders& folders, QTextStream& errors)
{
    const auto fail = [&errors](const Failure& failure) {
        report(errors, failure.text);
        return failure.code;
    };
    scanner::ScannerArrays scanners;
    if (std::optional<Failure> failure = findScanners(folders, scanners))
        return fail(*failure);
    int index = -1;
    if (std::optional<Failure> failure = chooseScanner(scanners, options.scanner, index))
        return fail(*failure);

    // Declared before the job, so it outlives it and the driver is ended only after the job's
    // session is gone.
    ScannerConnection connection(scannerAt(scanners, index));
    if (std::optional<Failure> failure = connection.openDriver())
        return fail(*failure);
    if (std::optional<Failure> failure = connection.openColourLibrary(folders))
        return fail(*failure);
    std::optional<imaging::ToneTable> table;
    if (std::optional<Failure> failure = chooseToneTable(options, connection, table))
        return fail(*failure);

    // The tone table is moved into the processor, which the job then owns.
    ScanJob job(options, connection, chooseProcessing(options, connection, std::move(table)), errors);
    return job.run();
}

} // namespace tintovar::cli
