#include "SampleInstallation.h"
#include "app/ScannerDlg.h"
#include "imaging/PreviewFrame.h"
#include "platform/DialogBuilder.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace tintovar::bench {
namespace {

// Answers every message with OK; a benchmark run expects none.
class SilentMessages final : public platform::MessageService {
public:
    platform::MessageAnswer show(QWidget*, const platform::Message&) override
    {
        return platform::MessageAnswer::Ok;
    }
};

// One step of the brightness slider in the real main dialog after a scan of
// the sample flatbed: the controls' rebuild and the paint of what changed
// (the slider, the boxes and the right frame, its picture scaled anew).
void BM_DialogSliderStep(benchmark::State& state)
{
    QTemporaryDir root;
    const QString rootPath = root.path() + '/';
    if (!sample::installSampleRoot(rootPath, QCoreApplication::applicationDirPath(), nullptr)) {
        state.SkipWithError("cannot lay out the sample installation");
        return;
    }
    SilentMessages messages;
    app::CScannerDlg dialog(platform::Folders(rootPath), messages);
    dialog.setLampWait([] {});
    QTimer::singleShot(0, [] {
        QWidget* list = QApplication::activeModalWidget();
        if (list != nullptr)
            QTest::mouseClick(platform::control<QPushButton>(*list, 1), Qt::LeftButton);
    });
    if (!dialog.OnInitDialog()) {
        state.SkipWithError("the main dialog did not start");
        return;
    }
    dialog.show();
    // Until the window is exposed nothing paints, and a step would be
    // measured without its picture.
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        state.SkipWithError("the main dialog was never exposed");
        return;
    }
    QTest::mouseClick(platform::control<QPushButton>(dialog, 1002), Qt::LeftButton);
    QSlider* brightness = platform::control<QSlider>(dialog, 1021);
    if (dialog.adjustedImage().isNull() || !brightness->isEnabled()) {
        state.SkipWithError("the scan gave no picture to adjust");
        return;
    }
    dialog.repaint();

    bool up = true;
    const auto* rightFrame = platform::control<imaging::PreviewFrame>(dialog, 1010);
    const int scalingsBefore = rightFrame->scalingCount();
    for (auto _ : state) {
        QTest::keyClick(brightness, up ? Qt::Key_Right : Qt::Key_Left);
        // Paints what the step changed, as the event loop does for a user.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        up = !up;
    }
    // One new picture for the right frame each step, scaled and painted.
    state.counters["scalings_per_step"] =
        benchmark::Counter(rightFrame->scalingCount() - scalingsBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DialogSliderStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tintovar::bench
