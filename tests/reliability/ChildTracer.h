#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Runs a piece of work in a forked child that this process traces with
// ptrace, stopping the child at every system call, so a test can kill it with
// SIGKILL at any chosen call and look at what it left on disk.
//
// Only the system calls that can change what a file holds or which files a
// folder lists count as kill points ("file calls": writes into files, opens
// for writing, renames, unlinks, and any call not known to leave files
// alone). Between two of them
// the disk does not change, so killing at every file call, at its entry and at
// its exit, reaches every state the work can leave behind.
namespace tintovar::test {

struct FileCall {
    long number = 0;       // the system call's number
    bool cuttable = false;  // a write of two bytes or more, which can be cut short
};

// Where the child is killed: before its first system call (fileCall -1), or
// at the entry to or the exit from its file call number `fileCall`, counted
// from 0 in the order the child makes them.
struct KillPoint {
    int fileCall = -1;
    enum class At { Entry, Exit, ExitOfCutWrite } at = At::Entry;

    // ExitOfCutWrite: at the entry of a write only half its bytes are let
    // through, and the child is killed when that shortened write returns, as
    // if the kill had come in the middle of it.
    QString describe(const QList<FileCall>& calls) const;
};

struct TracedRun {
    bool exited = false;  // ran to its end on its own
    int exitCode = -1;
    bool killed = false;  // stopped at the kill point and killed there
    QList<FileCall> fileCalls;  // as far as the child came
    QString problem;  // what went wrong with the tracing itself; empty when nothing did
};

// Runs `work` in a forked child, traced at every system call. The child's
// exit code is what `work` returns. Without a kill point the child runs to its
// end; with one it is killed there and reaped, so the locks it held are free
// and its open files closed when this returns. A child that neither ends nor
// stops within `secondsAllowed` is killed and reported as hung.
TracedRun runTraced(const std::function<int()>& work, std::optional<KillPoint> killPoint,
                    int secondsAllowed = 60);

// Every kill point of a run that made `calls`: before the first call, at the
// entry and exit of each, and in the middle of each write that can be cut.
QList<KillPoint> killPointsOf(const QList<FileCall>& calls);

// For work that is a program of its own: replaces the child with it. Returns
// (with 127) only when the program cannot be started.
int execProgram(const QString& program, const QStringList& arguments);

QString systemCallName(long number);

} // namespace tintovar::test
