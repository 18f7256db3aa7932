#include "SampleInstallation.h"
#include "app/ScannerDlg.h"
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
// the sample flatbed: the controls' three rebuilds and a synchronous paint of
// the whole dialog with both frames.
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
    QTest::mouseClick(platform::control<QPushButton>(dialog, 1002), Qt::LeftButton);
    QSlider* brightness = platform::control<QSlider>(dialog, 1021);
    dialog.repaint();

    bool up = true;
    for (auto _ : state) {
        QTest::keyClick(brightness, up ? Qt::Key_Right : Qt::Key_Left);
        dialog.repaint();
        up = !up;
    }
}
BENCHMARK(BM_DialogSliderStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tintovar::bench
