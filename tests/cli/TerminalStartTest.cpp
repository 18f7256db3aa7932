/*
 * Checks startAction, which decides from the arguments and environment whether the program prints
 * help or its version, opens its window, or refuses for lack of a display. Also checks the help
 * text and the two one-line display refusals.
 */
#include "app/TerminalStart.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tintovar::app {
namespace {

// Splits each "NAME=value" at its first '='. "DISPLAY=" therefore sets DISPLAY to an empty value
// rather than leaving it unset.
QProcessEnvironment environmentWith(const QStringList& assignments)
{
    QProcessEnvironment environment;
    for (const QString& assignment : assignments)
        environment.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
    return environment;
}

struct StartCase {
    QStringList arguments;
    QStringList environment;
    StartAction action;
};

// Help and version are answered with no display. DISPLAY, WAYLAND_DISPLAY,
// QT_QPA_PLATFORM=offscreen or "-platform offscreen" each allow the window, but an empty DISPLAY
// counts as none. When "--" is taken as the value of --root, the "--help" after it does not ask
// for help.
TEST(StartAction, AnswersHelpAndVersionWithoutADisplayAndRefusesOnlyAWindowWithoutOne)
{
    const StartCase cases[] = {
        {{"--help"}, {}, StartAction::PrintHelp},
        {{"-h"}, {"DISPLAY=:0"}, StartAction::PrintHelp},
        {{"--root", "/r", "--version"}, {}, StartAction::PrintVersion},
        {{}, {}, StartAction::RefuseWithoutDisplay},
        {{"--root", "/r"}, {"DISPLAY="}, StartAction::RefuseWithoutDisplay},
        {{}, {"DISPLAY=:0"}, StartAction::OpenWindow},
        {{}, {"WAYLAND_DISPLAY=wayland-0"}, StartAction::OpenWindow},
        {{}, {"QT_QPA_PLATFORM=offscreen"}, StartAction::OpenWindow},
        {{"-platform", "offscreen"}, {}, StartAction::OpenWindow},
        // A root folder that happens to be named like an option is no option.
        {{"--root", "--", "--help"}, {"DISPLAY=:0"}, StartAction::OpenWindow},
    };
    for (const StartCase& start : cases) {
        EXPECT_EQ(startAction(QStringList{"tintovar"} + start.arguments, environmentWith(start.environment)),
                  start.action)
            << start.arguments.join(' ').toStdString() << " with " << start.environment.join(' ').toStdString();
    }
}

TEST(StartTexts, TheUsageNamesTheRootItsVariableItsDefaultAndTheSampleInstaller)
{
    // Given the home folder, the help text must show the default root under it,
    // /home/someone/.local/share/tintovar.
    const QString usage = helpText("/home/someone");
    for (const char* part : {"--root DIR", "TINTOVAR_ROOT", "/home/someone/.local/share/tintovar", "tintovar-sample",
                             "--version"})
        EXPECT_TRUE(usage.contains(QLatin1String(part))) << part;
}

TEST(StartTexts, TheDisplayRefusalsAreOneLineNamingWhatToSet)
{
    // Both refusals are one line with the same opening and name DISPLAY. The unreachable one also
    // quotes the value it tried.
    for (const QString& text : {noDisplayText(), unreachableDisplayText(environmentWith({"DISPLAY=:77"}))}) {
        EXPECT_FALSE(text.contains('\n'));
        EXPECT_TRUE(text.startsWith("tintovar: needs a graphical display")) << text.toStdString();
        EXPECT_TRUE(text.contains("DISPLAY")) << text.toStdString();
    }
    EXPECT_TRUE(unreachableDisplayText(environmentWith({"DISPLAY=:77"})).contains("DISPLAY=:77"));
}

} // namespace
} // namespace tintovar::app
