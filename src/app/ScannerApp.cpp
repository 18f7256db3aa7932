/*
 * Sets up the Qt application's name, version, icon and desktop entry, then runs the main scanner
 * dialog. The exit code is 0 both when the dialog ran and when its set-up failed.
 */
#include "app/ScannerApp.h"

#include "app/ScannerDlg.h"
#include "platform/Folders.h"

#include "res/ApplicationIcon.h"

namespace tintovar::app {

CScannerApp::CScannerApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("tintovar"));
    setApplicationVersion(QStringLiteral(TINTOVAR_VERSION));
    setWindowIcon(res::applicationIcon());
    setDesktopFileName(QStringLiteral("tintovar"));
}

int CScannerApp::InitInstance()
{
    CScannerDlg dialog(platform::Folders::fromCommandLine(arguments()), m_messages);
    if (!dialog.OnInitDialog())
        return 0;
    dialog.exec();
    return 0;
}

} // namespace tintovar::app
