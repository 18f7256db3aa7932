#include "PreviewPainting.h"

#include "imaging/ToneTable.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

// The preview's pieces of work done by OpenCV on the same page, for figures
// side by side with ours (ImagingBench.cpp): the tone pass against cv::LUT,
// the frame scaling against INTER_AREA, and one slider step's pieces.
namespace tintovar::bench {
namespace {

// The page's memory seen as an OpenCV matrix, rows as the image keeps them.
cv::Mat matrixOver(imaging::DibImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC3, image.pixels(), static_cast<std::size_t>(image.stride()));
}

cv::Mat lookupTable(const imaging::ToneTable& table)
{
    cv::Mat lookup(1, 256, CV_8U);
    std::copy(table.begin(), table.end(), lookup.ptr<std::uint8_t>());
    return lookup;
}

imaging::ToneTable adjustingTable()
{
    imaging::ToneTable table;
    imaging::BuildToneTable(table, 120, 110, 250, 5, 90.0f);
    return table;
}

void BM_OpenCvLut(benchmark::State& state)
{
    imaging::DibImage page = makePreviewPage();
    const cv::Mat source = matrixOver(page);
    const cv::Mat lookup = lookupTable(adjustingTable());
    cv::Mat adjusted(source.size(), source.type());
    for (auto _ : state) {
        cv::LUT(source, lookup, adjusted);
        benchmark::DoNotOptimize(adjusted.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.sizeInBytes()));
}
BENCHMARK(BM_OpenCvLut)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OpenCvAreaScaledToFrame(benchmark::State& state)
{
    imaging::DibImage page = makePreviewPage();
    const cv::Mat source = matrixOver(page);
    cv::Mat frame;
    const cv::Size frameSize(typicalFrameClientSize.width(), typicalFrameClientSize.height());
    for (auto _ : state) {
        cv::resize(source, frame, frameSize, 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(frame.data);
    }
}
BENCHMARK(BM_OpenCvAreaScaledToFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The work behind one slider step, done the way OpenCV would: three tone
// passes (the step's rebuilds) and two frames scaled for the repaint.
void BM_OpenCvSliderStepPieces(benchmark::State& state)
{
    imaging::DibImage page = makePreviewPage();
    const cv::Mat source = matrixOver(page);
    const cv::Mat lookup = lookupTable(adjustingTable());
    const cv::Size frameSize(typicalFrameClientSize.width(), typicalFrameClientSize.height());
    cv::Mat adjusted(source.size(), source.type());
    cv::Mat leftFrame;
    cv::Mat rightFrame;
    for (auto _ : state) {
        for (int rebuild = 0; rebuild < 3; ++rebuild)
            cv::LUT(source, lookup, adjusted);
        cv::resize(source, leftFrame, frameSize, 0, 0, cv::INTER_AREA);
        cv::resize(adjusted, rightFrame, frameSize, 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(leftFrame.data);
        benchmark::DoNotOptimize(rightFrame.data);
    }
}
BENCHMARK(BM_OpenCvSliderStepPieces)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tintovar::bench
