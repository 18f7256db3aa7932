#include "PreviewPainting.h"

#include "imaging/ImageRoutines.h"
#include "imaging/ToneTable.h"

#include <benchmark/benchmark.h>

namespace tintovar::bench {
namespace {

// A repaint of both frames when neither picture changed: the cached scaled
// pictures are only copied to the canvas.
void BM_PaintBothFramesUnchanged(benchmark::State& state)
{
    const imaging::DibImage original = makePreviewPage();
    PreviewPainter painter;
    painter.left().showImage(original);
    painter.right().showImage(original);
    painter.paint();
    for (auto _ : state) {
        painter.paint();
        benchmark::DoNotOptimize(painter.canvas().constBits());
    }
}
BENCHMARK(BM_PaintBothFramesUnchanged)->Unit(benchmark::kMicrosecond);

// One slider step: the controls rebuild the adjusted image three times, then
// one paint of the dialog shows both frames. The left frame's picture is scaled once per
// scan, so only the right frame is scaled here.
void BM_SliderStep(benchmark::State& state)
{
    const imaging::DibImage source = makePreviewPage();
    imaging::DibImage adjusted;
    imaging::ToneTable table;
    PreviewPainter painter;
    painter.left().showImage(source);
    painter.right().showImage(adjusted);
    painter.paint();

    int brightness = 100;
    for (auto _ : state) {
        brightness = brightness >= 200 ? 0 : brightness + 1;
        for (int rebuild = 0; rebuild < 3; ++rebuild) {
            imaging::BuildToneTable(table, brightness, 100, 255, 0, 100.0f);
            imaging::mapThroughToneTable(source, table, adjusted);
            painter.right().showImage(adjusted);
        }
        painter.paint();
        benchmark::DoNotOptimize(painter.canvas().constBits());
    }
    if (painter.left().scalingCount() != 1)
        state.SkipWithError("the left frame was scaled again");
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tintovar::bench
