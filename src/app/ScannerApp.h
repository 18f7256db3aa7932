#pragma once

#include "platform/MessageService.h"

#include <QApplication>

namespace tintovar::app {

// The application object: the one piece of process-wide state. It runs the
// main dialog and the process ends when the dialog closes.
class CScannerApp : public QApplication {
    Q_OBJECT

public:
    CScannerApp(int& argc, char** argv);

    // Runs the main dialog to its end; the result is the process's exit code.
    int InitInstance();

private:
    platform::DialogMessageService m_messages;
};

} // namespace tintovar::app
