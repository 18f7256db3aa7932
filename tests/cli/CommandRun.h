#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <sys/resource.h>

// Running the built programs as a user runs them, and reading what they
// wrote.
namespace tintovar::test {

struct CommandResult {
    bool finished = false;  // false: it did not end in time and was killed
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QString errors;
    // What reached the terminal the program's standard error was on, when
    // it was given one.
    QByteArray terminal;
};

std::ostream& operator<<(std::ostream& stream, const CommandResult& result);

struct CommandSetup {
    CommandSetup(QStringList arguments = {}, QStringList environment = {})
        : arguments(std::move(arguments))
        , environment(std::move(environment))
    {
    }

    QStringList arguments;
    // Variables to set, and to remove (an empty value removes).
    QStringList environment;
    // Standard error is a terminal.
    bool terminal = false;
    // Writes past this many bytes fail, as on a full disk; 0: no limit.
    rlim_t fileSizeLimit = 0;
    // Runs while the program does, until it returns true.
    std::function<bool(QProcess& process)> whileRunning;
};

// For runs that open a SANE device. libsane keeps a few allocations for as
// long as it is loaded and never frees them; a program that unloads the SANE
// driver at its end, as it should, shows them as leaks of a library that is
// gone, which no suppression can name. Such runs are checked for everything
// but leaks; the same code of the program is leak-checked with the sample
// driver.
inline const QString kOpensSaneDevice = QStringLiteral("ASAN_OPTIONS=detect_leaks=0");

// Runs `program` from the build's bin folder (or from the absolute path
// given) with no display named
// (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset) and SANE pointed at
// the project's configuration.
CommandResult runProgram(const QString& program, const CommandSetup& setup);

// The first image of a PNM, PNG, TIFF or JPEG file's bytes, in RGB888.
QImage imageFromBytes(const QByteArray& bytes);
// Every page of a file, in RGB888.
QList<QImage> pagesOfFile(const QString& path);

// Where two pictures first differ, "" when they are equal.
std::string firstDifference(const QImage& actual, const QImage& expected);

} // namespace tintovar::test
