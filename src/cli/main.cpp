#include "cli/ScanCommand.h"
#include "cli/ScanOptions.h"
#include "cli/StopSignals.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

// tintovar-scan: scans with an installed scanner and writes the pages with
// its colour conversion and a preset applied. It needs no display: it links
// only the widget-free part of the program.
int main(int argc, char** argv)
{
    using namespace tintovar;

    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    const cli::CommandLine commandLine = cli::parseCommandLine(arguments);
    if (commandLine.action == cli::Action::Scan) {
        // Before anything can start a thread, so that only the signal thread
        // takes Ctrl-C and the scan ends the way the driver expects. Other
        // actions leave nothing to clean up: Ctrl-C ends them at once.
        cli::StopSignals::blockInThisAndLaterThreads();
        // A reader that goes away (tintovar-scan -o - | head) is a failed
        // write to report, not a reason to leave the scanner running.
        std::signal(SIGPIPE, SIG_IGN);
    }

    const QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream errors(stderr);
    switch (commandLine.action) {
    case cli::Action::Help:
        out << cli::usageText();
        return cli::ExitSuccess;
    case cli::Action::Version:
        out << "tintovar-scan " << TINTOVAR_VERSION << '\n';
        return cli::ExitSuccess;
    case cli::Action::Refuse:
        errors << "tintovar-scan: " << commandLine.errorText << "\nTry tintovar-scan --help.\n";
        return cli::ExitUsage;
    case cli::Action::List:
        return cli::listScanners(platform::Folders::fromCommandLine(arguments), out, errors);
    case cli::Action::Scan:
        break;
    }
    return cli::scanPages(commandLine.options, platform::Folders::fromCommandLine(arguments), errors);
}
