/*
 * Times the program's own preview steps on the shared pseudo-random page: building a tone table,
 * mapping the page through it, making an image from a packed scan buffer, and area-average scaling
 * to a frame's client size. Each benchmark prepares its inputs before its loop, so only the loop
 * body is timed. The mapping pass reports bytes processed, for comparison with OpenCV's LUT pass.
 */
#include "PreviewPainting.h"

#include "imaging/ImageRoutines.h"
#include "imaging/ImageScaling.h"
#include "imaging/ToneTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace tintovar::bench {
namespace {

void BM_BuildToneTable(benchmark::State& state)
{
    imaging::ToneTable table;
    int brightness = 0;
    for (auto _ : state) {
        // A new brightness each time, as a drag produces.
        brightness = (brightness + 7) % 201;
        imaging::BuildToneTable(table, brightness, 130, 240, 12, 120.0f);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildToneTable);

void BM_MapThroughToneTable(benchmark::State& state)
{
    const imaging::DibImage source = makePreviewPage();
    imaging::DibImage adjusted = imaging::DibImage::create(previewWidth, previewHeight);
    imaging::ToneTable table;
    imaging::BuildToneTable(table, 120, 110, 250, 5, 90.0f);
    for (auto _ : state) {
        imaging::mapThroughToneTable(source, table, adjusted);
        benchmark::DoNotOptimize(adjusted.pixels());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.sizeInBytes()));
}
BENCHMARK(BM_MapThroughToneTable)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ImageFromScanBuffer(benchmark::State& state)
{
    const imaging::DibImage page = makePreviewPage();
    // A packed buffer of the page's rows: 824 pixels × 3 bytes = 2472 bytes a line.
    const int lineBytes = previewWidth * 3;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(lineBytes) * previewHeight);
    for (int line = 0; line < previewHeight; ++line)
        std::copy_n(page.row(line), lineBytes, buffer.begin() + static_cast<std::ptrdiff_t>(line) * lineBytes);
    for (auto _ : state) {
        // The image is made and destroyed within each pass, so both count in the time.
        imaging::DibImage original =
            imaging::imageFromScanBuffer(buffer.data(), previewWidth, previewHeight, lineBytes);
        benchmark::DoNotOptimize(original.pixels());
    }
}
BENCHMARK(BM_ImageFromScanBuffer)->Unit(benchmark::kMicrosecond);

void BM_AreaAverageScaledToFrame(benchmark::State& state)
{
    const imaging::DibImage page = makePreviewPage();
    for (auto _ : state) {
        QImage picture = imaging::areaAverageScaled(page, typicalFrameClientSize);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_AreaAverageScaledToFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tintovar::bench
