#include "app/ScannerApp.h"
#include "app/TerminalStart.h"

#include <QDir>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tintovar::app;

    // Settled before the application object, which cannot be made without
    // a display.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    switch (startAction(argumentsOf(argc, argv), environment)) {
    case StartAction::PrintHelp:
        print(stdout, helpText(QDir::homePath()));
        return 0;
    case StartAction::PrintVersion:
        print(stdout, QStringLiteral("tintovar %1\n").arg(QLatin1String(TINTOVAR_VERSION)));
        return 0;
    case StartAction::RefuseWithoutDisplay:
        print(stderr, noDisplayText() + QLatin1Char('\n'));
        return 1;
    case StartAction::OpenWindow:
        break;
    }

    // A display that is named but cannot be opened shows only while the
    // application object is made.
    const QtMessageHandler previous = qInstallMessageHandler(refuseUnreachableDisplay);
    CScannerApp application(argc, argv);
    qInstallMessageHandler(previous);
    return application.InitInstance();
}
