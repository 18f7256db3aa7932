#include "PreviewPainting.h"
#include "SampleInstallation.h"

#include "colour/ColourLink.h"
#include "imaging/ImageRoutines.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstring>
#include <memory>
#include <vector>

// The ICC conversion of the preview page: Little CMS on its own, one call
// over the whole page on one thread, against the program's conversion
// through the sample colour library, loaded by path as the dialog loads it.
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

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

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

} // namespace
} // namespace tintovar::bench
