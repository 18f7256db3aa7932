#include "MainDialogFixture.h"

#include "DriverLog.h"
#include "SaneConfiguration.h"
#include "scanner/ScanProgressNotice.h"
#include "scanner/WarmUpDlg.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <ostream>

namespace tintovar::test {
namespace {

// What a user can do to end the program while a scan runs.
enum class Request {
    CloseBox,        // the window manager's close on the main window
    EscapeInNotice,  // Escape in the notice that is up (it has the focus)
    CloseNotice,     // the close box of the notice itself
};

enum class Phase { LampWait, Read };
enum class Scanner { Sample, Sane };

struct StopCase {
    const char* name;
    Scanner scanner;
    Phase phase;
    Request request;
};

void PrintTo(const StopCase& stopCase, std::ostream* out)
{
    *out << stopCase.name;
}

class StoppingAScan : public MainDialogFixture, public testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override
    {
        if (GetParam().scanner == Scanner::Sane)
            useProjectSaneConfiguration();
        MainDialogFixture::SetUp();
    }

    QString folder() const
    {
        return GetParam().scanner == Scanner::Sane ? scannerFolder(sample::saneTestScanner())
                                                   : flatbedFolder();
    }

    // Sets up the scanner so the scan reaches the case's phase and lingers
    // there; returns the driver's call log.
    QString prepareScanner()
    {
        const QString log = logs.filePath(QStringLiteral("calls.log"));
        if (GetParam().scanner == Scanner::Sane) {
            // The test device has no lamp: a scan reaches the read at once,
            // and each line takes a while, as a real scanner's does.
            writeFile(folder() + "sane-driver.conf",
                      "[Sane]\nDevice=test:0\nLogFile=" + log.toUtf8()
                          + "\n\n[Options]\ntest-picture=Color pattern\nread-delay=yes\n"
                            "read-delay-duration=1000\n");
            return log;
        }
        setApplyIcc(folder(), false);
        setDriverSetting(folder(), "LogFile", log);
        // A lamp that never gets warm: only a stop ends the wait.
        setDriverSetting(folder(), "LampStatus",
                         GetParam().phase == Phase::LampWait ? "0,2" : "1");
        return log;
    }

    QWidget* noticeUp() const
    {
        if (GetParam().phase == Phase::LampWait)
            return dialog->findChild<scanner::CWarmUpDlg*>();
        return dialog->findChild<scanner::ScanProgressNotice*>();
    }

    void makeRequest()
    {
        QWidget* notice = noticeUp();
        ASSERT_NE(notice, nullptr) << "the scan shows its notice";
        ASSERT_TRUE(dialog->isScanning());
        switch (GetParam().request) {
        case Request::CloseBox: {
            QCloseEvent close;
            QCoreApplication::sendEvent(dialog->windowHandle(), &close);
            break;
        }
        case Request::EscapeInNotice:
            QTest::keyClick(notice, Qt::Key_Escape);
            break;
        case Request::CloseNotice: {
            QCloseEvent close;
            QCoreApplication::sendEvent(notice->windowHandle(), &close);
            break;
        }
        }
        requests.append(notice->isVisible() ? "notice stays" : "notice hidden");
    }

    QStringList requests;
};

TEST_P(StoppingAScan, EndsTheScanCleanlyThenClosesTheProgram)
{
    const StopCase& stopCase = GetParam();
    const QString log = prepareScanner();
    ASSERT_TRUE(start(stopCase.scanner == Scanner::Sane ? 2 : 0));
    dialog->setScanProgressDelay(0);
    // The real one-second wait, which the stop must end.
    dialog->setLampWait(nullptr);
    dialog->show();
    // Runs at the first moment the scan lets events through: in the lamp wait,
    // or after the first line read.
    QTimer::singleShot(0, dialog.get(), [this] { makeRequest(); });
    scan();

    EXPECT_EQ(requests, QStringList{"notice stays"});
    EXPECT_TRUE(messages.shown.isEmpty()) << "no status report for a stop the user asked for";
    EXPECT_FALSE(dialog->isScanning());
    EXPECT_FALSE(dialog->isVisible()) << "the close ran after the scan";
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->originalImage().isNull()) << "nothing converted";
    EXPECT_TRUE(dialog->adjustedImage().isNull()) << "nothing rebuilt";

    const QByteArray values = readFile(folder() + "TintovarValue.ini");
    // A read that started counts as a scan; a lamp that never got warm does not.
    EXPECT_TRUE(values.contains(stopCase.phase == Phase::Read ? "ScanTimes=1\n" : "ScanTimes=0\n"))
        << values.toStdString();
    EXPECT_TRUE(values.contains("Highlight=255\n"));

    const QStringList calls = callNames(readDriverLog(log));
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), "TerminateDriver");
    if (stopCase.phase == Phase::LampWait) {
        EXPECT_FALSE(calls.contains("StartScanJob"));
        // Stopped in the first wait, before the lamp was asked again.
        EXPECT_EQ(calls.mid(calls.size() - 3), (QStringList{"GetLightStatus", "LampOn", "TerminateDriver"}));
        return;
    }
    const qsizetype stop = calls.indexOf("StopScan");
    ASSERT_GT(stop, 0) << calls.join(' ').toStdString();
    EXPECT_EQ(calls.mid(stop - 1), (QStringList{"ReadScan", "StopScan", "EndScanJob", "TerminateDriver"}))
        << "stopped after a whole line";
    EXPECT_LT(calls.count("ReadScan"), 1169) << "the page was not read to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StoppingAScan,
    testing::Values(StopCase{"CloseBoxInLampWait", Scanner::Sample, Phase::LampWait, Request::CloseBox},
                    StopCase{"EscapeInLampWait", Scanner::Sample, Phase::LampWait, Request::EscapeInNotice},
                    StopCase{"NoticeClosedInLampWait", Scanner::Sample, Phase::LampWait, Request::CloseNotice},
                    StopCase{"CloseBoxInRead", Scanner::Sample, Phase::Read, Request::CloseBox},
                    StopCase{"EscapeInRead", Scanner::Sample, Phase::Read, Request::EscapeInNotice},
                    StopCase{"NoticeClosedInRead", Scanner::Sample, Phase::Read, Request::CloseNotice},
                    StopCase{"SaneCloseBoxInRead", Scanner::Sane, Phase::Read, Request::CloseBox},
                    StopCase{"SaneEscapeInRead", Scanner::Sane, Phase::Read, Request::EscapeInNotice}),
    [](const auto& info) { return std::string(info.param.name); });

class ScanningToTheEnd : public MainDialogFixture {};

TEST_F(ScanningToTheEnd, CancelIsNotAvailableWhileTheScanReads)
{
    setApplyIcc(flatbedFolder(), false);
    ASSERT_TRUE(start(0));
    dialog->setScanProgressDelay(0);
    dialog->show();
    bool cancelEnabled = true;
    QTimer::singleShot(0, dialog.get(), [&] {
        auto* cancel = control<QPushButton>(2);
        cancelEnabled = cancel->isEnabled() && cancel->window()->isEnabled();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    scan();

    EXPECT_FALSE(cancelEnabled);
    EXPECT_TRUE(dialog->isVisible()) << "the click did nothing";
    EXPECT_FALSE(dialog->originalImage().isNull()) << "the scan went to its end";
    EXPECT_TRUE(control<QPushButton>(2)->isEnabled());
}

} // namespace
} // namespace tintovar::test
