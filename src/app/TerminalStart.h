#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QtGlobal>

// What the main program settles in the terminal before it opens a window:
// --help and --version are answered there, and a start without a display is
// refused in one line rather than in Qt's own words and an abort.
namespace tintovar::app {

enum class StartAction {
    OpenWindow,
    PrintHelp,
    PrintVersion,
    RefuseWithoutDisplay,
};

// From the arguments (the program's name first) and the environment.
StartAction startAction(const QStringList& arguments, const QProcessEnvironment& environment);

// Whether a graphical display is named: DISPLAY, WAYLAND_DISPLAY, a chosen
// Qt platform (QT_QPA_PLATFORM) or Qt's own -platform option.
bool displayIsNamed(const QStringList& arguments, const QProcessEnvironment& environment);

// The usage; it names --root, TINTOVAR_ROOT, the default root in `home` and
// tintovar-sample.
QString helpText(const QString& home);

// The one line for a start without a display (and no newline).
QString noDisplayText();
// The one line for a display that is named but cannot be opened.
QString unreachableDisplayText(const QProcessEnvironment& environment);

// A message handler for the time the application object is being made:
// Qt's fatal "no platform plugin" becomes unreachableDisplayText() and a
// plain exit with status 1; the warnings that lead up to it are dropped.
void refuseUnreachableDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace tintovar::app
