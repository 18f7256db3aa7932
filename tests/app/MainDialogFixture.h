#pragma once

#include "SampleInstallation.h"
#include "TestSupport.h"
#include "app/ScannerDlg.h"
#include "platform/DialogBuilder.h"

#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tintovar::test {

// A temporary root with the sample installation, and the main dialog started
// on it the way a user starts it: the scanner list answered by a click.
class MainDialogFixture : public testing::Test {
public:
    void SetUp() override;

    QString scannerFolder(const sample::SampleScanner& scanner) const;
    QString flatbedFolder() const { return scannerFolder(sample::flatbedScanner()); }
    QString colourFolder() const;

    // Turns on the sample driver's call log; returns the log's path.
    QString logDriverCalls(const QString& folder);
    void setDriverSetting(const QString& folder, const QString& key, const QString& value);

    // Constructs the dialog and runs its initialisation, choosing scanner
    // `choice` in the scanner list (-1: close the list with Escape; no
    // answer at all when no list is expected).
    enum class ListAnswer { Choose, Escape, None };
    bool start(int choice = 0, ListAnswer answer = ListAnswer::Choose);

    // Presses Scan. The lamp's one-second waits are counted, not waited.
    void scan();
    void setApplyIcc(const QString& folder, bool checked);

    // Every file below the root with its contents.
    QMap<QString, QByteArray> snapshot() const;

    template <typename Widget>
    Widget* control(int id) const
    {
        return platform::control<Widget>(*dialog, id);
    }
    QString controlText(int id) const;

    TemporaryFolder root;
    TemporaryFolder logs;
    ScriptedMessageService messages;
    std::unique_ptr<app::CScannerDlg> dialog;
    // Makes the dialog that start() starts; by default a plain CScannerDlg.
    std::function<std::unique_ptr<app::CScannerDlg>()> makeDialog;
    int lampWaits = 0;
    std::function<void()> duringLampWait;
};

} // namespace tintovar::test
