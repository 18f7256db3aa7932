#include "PreviewPainting.h"
#include "SampleInstallation.h"
#include "LittleCmsHandles.h"

#include "colour/ColourLink.h"
#include "imaging/ImageRoutines.h"
#include "platform/ProfileFile.h"
#include "platform/VectorState.h"
#include "scanner/DriverLink.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The ICC conversion of the preview page: Little CMS on its own, one call
// over the whole page on one thread, against the program's conversion
// through the sample colour library, loaded by path as the dialog loads it.
// Then what the sample scanners' raw colours cost: the sample driver's page
// seen through the scanner's profile, and laying out the sample installation
// with its profiles.
namespace tintovar::bench {
namespace {

// The flatbed of a sample installation in a temporary folder.
class SampleFlatbed {
public:
    SampleFlatbed()
    {
        m_ready = m_root.isValid()
                  && sample::installSampleRoot(rootPath(), QCoreApplication::applicationDirPath(), nullptr);
    }

    bool isReady() const { return m_ready; }
    QString scannerFolder() const
    {
        return rootPath() + QStringLiteral("twain_32/") + sample::flatbedScanner().folderName + '/';
    }
    QString colourFolder() const { return rootPath() + QStringLiteral("system32/spool/drivers/color/"); }
    QString profilePath() const { return colourFolder() + sample::flatbedScanner().profileName; }

private:
    QString rootPath() const { return m_root.path() + '/'; }

    QTemporaryDir m_root;
    bool m_ready = false;
};

using lcms::Profile;
using lcms::Transform;

// Restores the page's pixels outside the timing, so every pass converts the
// same colours.
void restorePage(benchmark::State& state, const imaging::DibImage& original, imaging::DibImage& page)
{
    state.PauseTiming();
    std::memcpy(page.pixels(), original.pixels(), original.sizeInBytes());
    state.ResumeTiming();
}

void BM_IccPageLittleCmsOneCall(benchmark::State& state)
{
    const SampleFlatbed flatbed;
    if (!flatbed.isReady()) {
        state.SkipWithError("cannot lay out the sample installation");
        return;
    }
    const Profile input(cmsOpenProfileFromFile(QFile::encodeName(flatbed.profilePath()).constData(), "r"));
    const Profile output(cmsCreate_sRGBProfile());
    const Transform transform(
        input && output ? cmsCreateTransform(input.get(), TYPE_RGB_8, output.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0)
                        : nullptr);
    if (!transform) {
        state.SkipWithError("Little CMS cannot make the flatbed's transform");
        return;
    }
    // The page's pixels back to back, so one call covers them all.
    const imaging::DibImage preview = makePreviewPage();
    const std::size_t lineBytes = static_cast<std::size_t>(preview.pixelBytesPerRow());
    std::vector<std::uint8_t> original(lineBytes * static_cast<std::size_t>(preview.height()));
    for (int row = 0; row < preview.height(); ++row)
        std::memcpy(original.data() + lineBytes * static_cast<std::size_t>(row), preview.row(row), lineBytes);
    std::vector<std::uint8_t> page = original;
    const auto pixelCount = static_cast<cmsUInt32Number>(preview.width()) * static_cast<cmsUInt32Number>(preview.height());
    for (auto _ : state) {
        state.PauseTiming();
        page = original;
        // As the colour link does before each call into the library.
        platform::clearUpperVectorHalves();
        state.ResumeTiming();
        cmsDoTransform(transform.get(), page.data(), page.data(), pixelCount);
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IccPageLittleCmsOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();

// Row by row through the colour library: on the calling thread only (One),
// as for a library that does not allow more, or on both cores (Several).
void BM_IccPageThroughColourLibrary(benchmark::State& state)
{
    const auto threads = static_cast<imaging::ConversionThreads>(state.range(0));
    const SampleFlatbed flatbed;
    if (!flatbed.isReady()) {
        state.SkipWithError("cannot lay out the sample installation");
        return;
    }
    colour::ColourLink link;
    if (!link.LoadColorLibrary(sample::flatbedScanner().productName, flatbed.scannerFolder(),
                               flatbed.colourFolder())) {
        state.SkipWithError(link.failureText().toStdString().c_str());
        return;
    }
    if (threads == imaging::ConversionThreads::Several && !link.allowsConcurrentConversion()) {
        state.SkipWithError("the sample colour library does not allow concurrent conversion");
        return;
    }
    const imaging::RowConversion convert = [&link](std::uint8_t* row, int pixels) { link.convertRow(row, pixels); };
    const imaging::DibImage original = makePreviewPage();
    imaging::DibImage page = original.clone();
    for (auto _ : state) {
        restorePage(state, original, page);
        imaging::convertImageRows(page, convert, threads);
        benchmark::DoNotOptimize(page.pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IccPageThroughColourLibrary)
    ->ArgName("threads")
    ->Arg(static_cast<int>(imaging::ConversionThreads::One))
    ->Arg(static_cast<int>(imaging::ConversionThreads::Several))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sample driver of a sample installation in a temporary folder: the chart
// as drawn (profile 0), seen through the flatbed's matrix/shaper profile (1),
// or through the feeder's look-up tables (2).
class SampleDriverPage {
public:
    explicit SampleDriverPage(std::int64_t profile)
    {
        if (!m_root.isValid()
            || !sample::installSampleRoot(m_root.path(), QCoreApplication::applicationDirPath(), nullptr))
            return;
        const sample::SampleScanner& scanner = profile == 2 ? sample::twinScanner() : sample::flatbedScanner();
        const QString folder = m_root.path() + QStringLiteral("/twain_32/") + scanner.folderName + '/';
        if (profile == 0
            && !platform::writeProfileString(folder + QStringLiteral("sample-driver.conf"), u"Driver", u"Profile",
                                             QString()))
            return;
        m_driverPath = folder + QLatin1String(sample::sampleDriverFileName);
        m_parameters.setPixelsPerLine(kWidth);
        m_parameters.setLines(kLines);
        m_parameters.setBitsPerPixel(24);
        m_parameters.setXResolution(100);
        m_parameters.setYResolution(100);
    }

    bool isReady() const { return !m_driverPath.isEmpty(); }
    bool start(scanner::DriverLink& driver) const { return driver.LoadDriver(m_driverPath) && driver.InitDriver(); }

    // One preview page, line by line as the dialog reads it.
    bool scan(const scanner::DriverLink& driver)
    {
        std::uint8_t flag = 0;
        bool complete = driver.call(&scanner::DriverEntryPoints::m_pfnSetScanParameter, m_parameters.data()) == 1
                        && driver.call(&scanner::DriverEntryPoints::m_pfnStartScan) == 1;
        for (int line = 0; complete && line < kLines; ++line)
            complete = driver.call(&scanner::DriverEntryPoints::m_pfnReadScan, &flag, m_line.data(),
                                   static_cast<std::uint32_t>(m_line.size()))
                       == 1;
        complete = driver.call(&scanner::DriverEntryPoints::m_pfnStopScan) == 1 && complete;
        benchmark::DoNotOptimize(m_line.data());
        return complete;
    }

private:
    static constexpr int kWidth = 824;
    static constexpr int kLines = 1169;

    QTemporaryDir m_root;
    QString m_driverPath;
    scanner::ScanParameterRecord m_parameters;
    std::vector<std::uint8_t> m_line = std::vector<std::uint8_t>(std::size_t{kWidth} * 3);
};

// Scan after scan in one session: the page and the sensor's conversion.
void BM_SampleDriverPreviewPage(benchmark::State& state)
{
    SampleDriverPage page(state.range(0));
    scanner::DriverLink driver;
    if (!page.isReady() || !page.start(driver)) {
        state.SkipWithError("cannot start the sample driver");
        return;
    }
    for (auto _ : state) {
        if (!page.scan(driver)) {
            state.SkipWithError("the sample driver refused the page");
            return;
        }
    }
}
BENCHMARK(BM_SampleDriverPreviewPage)->ArgName("profile")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A session's first scan, as after each start of the dialog: loading the
// driver, its settings and the sensor's transform, then the page.
void BM_SampleDriverFirstScan(benchmark::State& state)
{
    SampleDriverPage page(state.range(0));
    if (!page.isReady()) {
        state.SkipWithError("cannot lay out the sample installation");
        return;
    }
    for (auto _ : state) {
        scanner::DriverLink driver;
        if (!page.start(driver) || !page.scan(driver)) {
            state.SkipWithError("the sample driver refused the page");
            return;
        }
        driver.TerminateAndFree();
    }
}
BENCHMARK(BM_SampleDriverFirstScan)->ArgName("profile")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Every dialog test lays out a sample installation first; most of the time
// goes into the feeder's look-up-table profile.
void BM_SampleInstallation(benchmark::State& state)
{
    for (auto _ : state) {
        // Making and removing the folder are not part of the work.
        state.PauseTiming();
        auto root = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();
        const bool installed = root->isValid()
                               && sample::installSampleRoot(root->path(), QCoreApplication::applicationDirPath(),
                                                            nullptr);
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
        if (!installed) {
            state.SkipWithError("cannot lay out the sample installation");
            return;
        }
    }
}
BENCHMARK(BM_SampleInstallation)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tintovar::bench
