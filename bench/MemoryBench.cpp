#include "SampleInstallation.h"
#include "app/ScannerDlg.h"
#include "platform/DialogBuilder.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Whether the main dialog keeps its memory over a long session: its resident
// size after the first 10 scans and 10 slider steps, against its size after
// 1,000 scans and 10,000 slider steps of the sample flatbed (with ApplyICC,
// so every scan also converts the page). Runs offscreen unless a platform is
// chosen.
//
//     tintovar_memory_bench [SCANS [SLIDER_STEPS]]
//
// Prints both sizes and the growth; exits with 1 when the later size exceeds
// the first by more than 5 %, with 2 when the dialog cannot be set up.
namespace {

constexpr int kSettlingScans = 10;
constexpr int kSettlingSteps = 10;
constexpr double kAllowedGrowth = 0.05;

// Answers every message with OK; a run expects none, and counts them.
class CountedMessages final : public tintovar::platform::MessageService {
public:
    tintovar::platform::MessageAnswer show(QWidget*, const tintovar::platform::Message&) override
    {
        ++m_count;
        return tintovar::platform::MessageAnswer::Ok;
    }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

// Bytes of this process in memory now, as the kernel counts them.
long long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long totalPages = 0;
    long long residentPages = 0;
    if (!(statm >> totalPages >> residentPages))
        return -1;
    return residentPages * sysconf(_SC_PAGESIZE);
}

int countArgument(int argc, char** argv, int index, int fallback)
{
    if (argc <= index)
        return fallback;
    return std::max(1, std::atoi(argv[index]));
}

class DialogSession {
public:
    explicit DialogSession(tintovar::app::CScannerDlg& dialog)
        : m_dialog(dialog)
        , m_scan(tintovar::platform::control<QPushButton>(dialog, 1002))
        , m_brightness(tintovar::platform::control<QSlider>(dialog, 1021))
    {
    }

    bool isUsable() const { return m_scan != nullptr && m_brightness != nullptr; }

    void scan()
    {
        QTest::mouseClick(m_scan, Qt::LeftButton);
        QCoreApplication::processEvents();
        ++m_scans;
    }

    // One step right, the next back left, as a user nudging the slider; the
    // dialog is painted after each.
    void step()
    {
        QTest::keyClick(m_brightness, m_up ? Qt::Key_Right : Qt::Key_Left);
        m_dialog.repaint();
        m_up = !m_up;
        ++m_steps;
    }

    int scans() const { return m_scans; }
    int steps() const { return m_steps; }

private:
    tintovar::app::CScannerDlg& m_dialog;
    QPushButton* m_scan;
    QSlider* m_brightness;
    bool m_up = true;
    int m_scans = 0;
    int m_steps = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int totalScans = countArgument(argc, argv, 1, 1000);
    const int totalSteps = countArgument(argc, argv, 2, 10000);

    QTemporaryDir root;
    const QString rootPath = root.path() + '/';
    QString installError;
    if (!root.isValid()
        || !tintovar::sample::installSampleRoot(rootPath, QCoreApplication::applicationDirPath(), &installError)) {
        std::fprintf(stderr, "cannot lay out the sample installation in %s: %s\n", qPrintable(rootPath),
                     qPrintable(installError));
        return 2;
    }
    CountedMessages messages;
    tintovar::app::CScannerDlg dialog(tintovar::platform::Folders(rootPath), messages);
    dialog.setLampWait([] {});
    QTimer::singleShot(0, [] {
        QWidget* list = QApplication::activeModalWidget();
        if (list != nullptr)
            QTest::mouseClick(tintovar::platform::control<QPushButton>(*list, 1), Qt::LeftButton);
    });
    if (!dialog.OnInitDialog()) {
        std::fprintf(stderr, "the main dialog did not start on %s\n", qPrintable(rootPath));
        return 2;
    }
    dialog.show();
    DialogSession session(dialog);
    if (!session.isUsable()) {
        std::fprintf(stderr, "the main dialog has no Scan button or brightness slider\n");
        return 2;
    }

    for (int scan = 0; scan < kSettlingScans; ++scan) {
        session.scan();
        session.step();
    }
    const long long settled = residentBytes();

    // The remaining steps spread evenly over the remaining scans.
    const int laterScans = std::max(0, totalScans - session.scans());
    const int laterSteps = std::max(0, totalSteps - session.steps());
    for (int scan = 0; scan < laterScans; ++scan) {
        session.scan();
        const int stepsNow = laterSteps / laterScans + (scan < laterSteps % laterScans ? 1 : 0);
        for (int step = 0; step < stepsNow; ++step)
            session.step();
    }
    const long long later = residentBytes();

    const double growth = static_cast<double>(later - settled) / static_cast<double>(settled);
    std::printf("resident after %d scans, %d slider steps: %lld KiB\n", kSettlingScans, kSettlingSteps,
                settled / 1024);
    std::printf("resident after %d scans, %d slider steps: %lld KiB\n", session.scans(), session.steps(),
                later / 1024);
    std::printf("growth: %+.2f %% (allowed %.0f %%)\n", growth * 100.0, kAllowedGrowth * 100.0);
    if (messages.count() > 0)
        std::printf("messages shown: %d\n", messages.count());
    return growth > kAllowedGrowth ? 1 : 0;
}
