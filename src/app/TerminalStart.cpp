/*
 * Settles, before any Qt application object exists, what a start should do and supplies the texts
 * printed in the terminal. startAction checks help first, then version, then whether a display is
 * named, so "--help" is answered even where no display could open. hasOption looks only at the
 * arguments after the program's name and stops at "--". refuseUnreachableDisplay is a message
 * handler for the time the application object is made, turning Qt's fatal message into one line
 * and exit status 1.
 */
#include "app/TerminalStart.h"

#include <cstdio>
#include <cstdlib>

namespace tintovar::app {

namespace {

// The variables that name a display to Qt.
constexpr const char* displayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Matches are exact, so "-hv" or "--platform=xcb" match nothing; for the arguments "tintovar",
// "--", "-h" the loop stops at "--" and returns false.
bool hasOption(const QStringList& arguments, QStringView shortName, QStringView longName)
{
    // Only options count: anything after "--" is not one.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument == u"--")
            return false;
        if (argument == shortName || argument == longName)
            return true;
    }
    return false;
}

} // namespace

StartAction startAction(const QStringList& arguments, const QProcessEnvironment& environment)
{
    // The order decides conflicts: with both "-v" and "-h" given, help is printed.
    if (hasOption(arguments, u"-h", u"--help"))
        return StartAction::PrintHelp;
    if (hasOption(arguments, u"-v", u"--version"))
        return StartAction::PrintVersion;
    if (!displayIsNamed(arguments, environment))
        return StartAction::RefuseWithoutDisplay;
    return StartAction::OpenWindow;
}

bool displayIsNamed(const QStringList& arguments, const QProcessEnvironment& environment)
{
    for (const char* variable : displayVariables) {
        // A variable that is set but empty counts as unset, since value() gives an empty string
        // either way.
        if (!environment.value(QString::fromLatin1(variable)).isEmpty())
            return true;
    }
    // The option alone is enough; its value is not checked here.
    return hasOption(arguments, u"-platform", u"--platform");
}

QString helpText(const QString& home)
{
    // %1 is the home folder passed in, so a home of "/home/u" shows the default root
    // "/home/u/.local/share/tintovar".
    return QStringLiteral(R"(Usage: tintovar [--root DIR]

Opens Tintovar: choose one of the installed scanners, scan a preview, tune
brightness, contrast, highlight, shadow and gamma on it, and keep tunings as
presets in the scanner's folder.

  --root DIR     the folder the scanners are installed below (its twain_32
                 folder holds them); without it the environment variable
                 TINTOVAR_ROOT, else the default root %1/.local/share/tintovar
  -h, --help     this text
  -v, --version  the version

To try it without a scanner, lay out the sample scanners with
  tintovar-sample DIR
and start tintovar --root DIR. tintovar-scan scans with the presets from the
terminal. Qt's own options, such as -platform NAME, are taken as well.
)")
        .arg(home);
}

QString noDisplayText()
{
    return QStringLiteral("tintovar: needs a graphical display, and none is set: start it in a desktop session, or "
                          "set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland); QT_QPA_PLATFORM=offscreen runs it without "
                          "a screen, and tintovar-scan scans from the terminal");
}

QString unreachableDisplayText(const QProcessEnvironment& environment)
{
    QStringList named;
    for (const char* variable : displayVariables) {
        const QString value = environment.value(QString::fromLatin1(variable));
        // Only nonempty variables are listed, as NAME=value; when none is, the display must have
        // come from the -platform option, so that is named instead.
        if (!value.isEmpty())
            named << QStringLiteral("%1=%2").arg(QLatin1String(variable), value);
    }
    return QStringLiteral("tintovar: needs a graphical display, and the one set (%1) cannot be opened: check that "
                          "it runs and may be used, or set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM to one that "
                          "does")
        .arg(named.isEmpty() ? QStringLiteral("-platform") : named.join(QStringLiteral(", ")));
}

void refuseUnreachableDisplay(QtMsgType type, const QMessageLogContext&, const QString&)
{
    // Warnings and other messages that come before the fatal one are dropped without output.
    if (type != QtFatalMsg)
        return;
    const QByteArray text =
        unreachableDisplayText(QProcessEnvironment::systemEnvironment()).toLocal8Bit() + '\n';
    std::fputs(text.constData(), stderr);
    // Nothing has been made yet that needs taking down, and returning would
    // let Qt abort.
    std::_Exit(EXIT_FAILURE);
}

} // namespace tintovar::app
