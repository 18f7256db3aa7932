/*
 * Runs test code in a forked child under ptrace, records each system call that may change files,
 * and can kill the child at a chosen point in that sequence, leaving files as a crash there would.
 * runTraced forks, the child stops itself, and the parent then steps every thread from stop to
 * stop, numbering file calls in the order their entries are seen across all threads. A run without
 * a kill point yields the list of file calls; killPointsOf turns it into entry, exit and
 * half-write points, and later runs pass one of them back. Points are found by index, so each run
 * must make the same file calls in the same order. Calls are excused as harmless by a fixed table,
 * by read-only open flags, or by writes whose descriptor is a pipe, socket or anonymous inode.
 */
#include "ChildTracer.h"

#include <QFile>
#include <QHash>

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tintovar::test {

namespace {

using Clock = std::chrono::steady_clock;

// System calls that change neither what a file holds nor which files a folder
// lists. Anything else counts as a file call, so a call this list forgets
// costs a few more kills, never a missed state.
const QHash<long, const char*>& callsThatLeaveFilesAlone()
{
    // Built once on first use; the macro pairs each call number with its name, which
    // systemCallName also uses for messages. Calls that only some architectures define are added
    // under #ifdef, so the table builds where those numbers are absent.
    static const QHash<long, const char*> calls = {
#define TINTOVAR_CALL(name) {SYS_##name, #name}
        TINTOVAR_CALL(read),           TINTOVAR_CALL(pread64),         TINTOVAR_CALL(readv),
        TINTOVAR_CALL(preadv),         TINTOVAR_CALL(lseek),           TINTOVAR_CALL(fstat),
        TINTOVAR_CALL(newfstatat),     TINTOVAR_CALL(statx),           TINTOVAR_CALL(getdents64),
        TINTOVAR_CALL(mmap),           TINTOVAR_CALL(munmap),          TINTOVAR_CALL(mprotect),
        TINTOVAR_CALL(mremap),         TINTOVAR_CALL(madvise),         TINTOVAR_CALL(brk),
        TINTOVAR_CALL(futex),          TINTOVAR_CALL(rt_sigaction),    TINTOVAR_CALL(rt_sigprocmask),
        TINTOVAR_CALL(rt_sigreturn),   TINTOVAR_CALL(sigaltstack),     TINTOVAR_CALL(clock_gettime),
        TINTOVAR_CALL(clock_getres),   TINTOVAR_CALL(gettimeofday),    TINTOVAR_CALL(nanosleep),
        TINTOVAR_CALL(clock_nanosleep), TINTOVAR_CALL(getpid),         TINTOVAR_CALL(gettid),
        TINTOVAR_CALL(getppid),        TINTOVAR_CALL(getuid),          TINTOVAR_CALL(geteuid),
        TINTOVAR_CALL(getgid),         TINTOVAR_CALL(getegid),         TINTOVAR_CALL(getresuid),
        TINTOVAR_CALL(getresgid),      TINTOVAR_CALL(getrandom),       TINTOVAR_CALL(faccessat),
        TINTOVAR_CALL(faccessat2),     TINTOVAR_CALL(readlinkat),      TINTOVAR_CALL(getcwd),
        TINTOVAR_CALL(uname),          TINTOVAR_CALL(sched_yield),     TINTOVAR_CALL(sched_getaffinity),
        TINTOVAR_CALL(prlimit64),      TINTOVAR_CALL(getrlimit),       TINTOVAR_CALL(fcntl),
        TINTOVAR_CALL(flock),          TINTOVAR_CALL(close),           TINTOVAR_CALL(dup),
        TINTOVAR_CALL(dup3),           TINTOVAR_CALL(ppoll),           TINTOVAR_CALL(pselect6),
        TINTOVAR_CALL(epoll_pwait),    TINTOVAR_CALL(sysinfo),         TINTOVAR_CALL(getrusage),
        TINTOVAR_CALL(times),          TINTOVAR_CALL(fsync),           TINTOVAR_CALL(fdatasync),
        TINTOVAR_CALL(set_robust_list), TINTOVAR_CALL(rseq),           TINTOVAR_CALL(membarrier),
        TINTOVAR_CALL(statfs),         TINTOVAR_CALL(fstatfs),         TINTOVAR_CALL(getxattr),
        TINTOVAR_CALL(lgetxattr),      TINTOVAR_CALL(fgetxattr),       TINTOVAR_CALL(listxattr),
        TINTOVAR_CALL(umask),          TINTOVAR_CALL(capget),          TINTOVAR_CALL(exit),
        TINTOVAR_CALL(exit_group),     TINTOVAR_CALL(prctl),           TINTOVAR_CALL(kill),
        TINTOVAR_CALL(tkill),          TINTOVAR_CALL(tgkill),          TINTOVAR_CALL(rt_sigtimedwait),
        TINTOVAR_CALL(rt_sigsuspend),  TINTOVAR_CALL(rt_sigpending),   TINTOVAR_CALL(wait4),
        TINTOVAR_CALL(waitid),         TINTOVAR_CALL(pipe2),           TINTOVAR_CALL(eventfd2),
        TINTOVAR_CALL(epoll_create1),  TINTOVAR_CALL(epoll_ctl),       TINTOVAR_CALL(set_tid_address),
        TINTOVAR_CALL(sched_setaffinity), TINTOVAR_CALL(getpriority),  TINTOVAR_CALL(setpriority),
        TINTOVAR_CALL(timerfd_create), TINTOVAR_CALL(timerfd_settime), TINTOVAR_CALL(timerfd_gettime),
        TINTOVAR_CALL(recvfrom),       TINTOVAR_CALL(recvmsg),         TINTOVAR_CALL(getsockname),
        TINTOVAR_CALL(getpeername),    TINTOVAR_CALL(getsockopt),      TINTOVAR_CALL(mlock),
        TINTOVAR_CALL(munlock),        TINTOVAR_CALL(inotify_init1),   TINTOVAR_CALL(inotify_add_watch),
        TINTOVAR_CALL(inotify_rm_watch), TINTOVAR_CALL(clone),        TINTOVAR_CALL(clone3),
#ifdef SYS_stat
        TINTOVAR_CALL(stat),
#endif
#ifdef SYS_lstat
        TINTOVAR_CALL(lstat),
#endif
#ifdef SYS_access
        TINTOVAR_CALL(access),
#endif
#ifdef SYS_readlink
        TINTOVAR_CALL(readlink),
#endif
#ifdef SYS_dup2
        TINTOVAR_CALL(dup2),
#endif
#ifdef SYS_poll
        TINTOVAR_CALL(poll),
#endif
#ifdef SYS_select
        TINTOVAR_CALL(select),
#endif
#ifdef SYS_epoll_wait
        TINTOVAR_CALL(epoll_wait),
#endif
#ifdef SYS_arch_prctl
        TINTOVAR_CALL(arch_prctl),
#endif
#ifdef SYS_getdents
        TINTOVAR_CALL(getdents),
#endif
#undef TINTOVAR_CALL
    };
    return calls;
}

const QHash<long, const char*>& namedFileCalls()
{
    // Only supplies names for messages: whether a call counts is decided by its absence from
    // callsThatLeaveFilesAlone, so a file call missing from this table still counts and is shown
    // by number.
    static const QHash<long, const char*> calls = {
#define TINTOVAR_CALL(name) {SYS_##name, #name}
        TINTOVAR_CALL(write),     TINTOVAR_CALL(pwrite64),  TINTOVAR_CALL(writev),   TINTOVAR_CALL(pwritev),
        TINTOVAR_CALL(openat),    TINTOVAR_CALL(renameat),  TINTOVAR_CALL(renameat2), TINTOVAR_CALL(unlinkat),
        TINTOVAR_CALL(linkat),    TINTOVAR_CALL(ftruncate), TINTOVAR_CALL(truncate), TINTOVAR_CALL(fchmod),
        TINTOVAR_CALL(fchmodat),  TINTOVAR_CALL(fchown),    TINTOVAR_CALL(fchownat), TINTOVAR_CALL(mkdirat),
        TINTOVAR_CALL(fallocate), TINTOVAR_CALL(execve),    TINTOVAR_CALL(ioctl),
#ifdef SYS_open
        TINTOVAR_CALL(open),
#endif
#ifdef SYS_creat
        TINTOVAR_CALL(creat),
#endif
#ifdef SYS_rename
        TINTOVAR_CALL(rename),
#endif
#ifdef SYS_unlink
        TINTOVAR_CALL(unlink),
#endif
#ifdef SYS_link
        TINTOVAR_CALL(link),
#endif
#ifdef SYS_chmod
        TINTOVAR_CALL(chmod),
#endif
#ifdef SYS_mkdir
        TINTOVAR_CALL(mkdir),
#endif
#undef TINTOVAR_CALL
    };
    return calls;
}

// An open that neither writes, creates nor truncates leaves every file as it
// is. A program's start opens dozens of libraries and settings this way.
bool opensForReadingOnly(long number, const std::uint64_t* arguments)
{
    std::uint64_t flags = 0;
    // openat takes its flags as the third argument, open as the second; any other call is not an
    // open and is not excused here.
    if (number == SYS_openat)
        flags = arguments[2];
#ifdef SYS_open
    else if (number == SYS_open)
        flags = arguments[1];
#endif
    else
        return false;
    // O_RDONLY is 0, so an open with none of these bits set can only read.
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_TMPFILE)) == 0;
}

// A write into a pipe, a socket or an event counter changes no file. The
// sanitizers test whether memory can be read by writing it into a pipe, from
// any thread at any time, so such writes would also make the calls of two
// runs differ.
bool writesOutsideFiles(pid_t thread, long number, const std::uint64_t* arguments)
{
    // Only the four write calls are checked, since only they take a descriptor whose target
    // decides the answer.
    if (number != SYS_write && number != SYS_writev && number != SYS_pwrite64 && number != SYS_pwritev)
        return false;
    // The descriptor is looked up through the stopped thread's /proc entry; arguments[0] is the
    // descriptor of all four calls.
    const QByteArray link = QStringLiteral("/proc/%1/fd/%2").arg(thread).arg(arguments[0]).toLatin1();
    char target[64] = {};
    // readlink adds no terminating zero, so the returned length bounds the view; a long file path
    // is cut to 63 bytes, which still never starts with these prefixes.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    // If the link cannot be read, the write counts as a file call.
    if (length <= 0)
        return false;
    const std::string_view kind(target, static_cast<std::size_t>(length));
    return kind.starts_with("pipe:") || kind.starts_with("socket:") || kind.starts_with("anon_inode:");
}

bool isFileCall(pid_t thread, long number, const std::uint64_t* arguments)
{
    // A call counts only when none of the three tests excuses it; the /proc lookup is reached only
    // for write calls.
    return !callsThatLeaveFilesAlone().contains(number) && !opensForReadingOnly(number, arguments)
           && !writesOutsideFiles(thread, number, arguments);
}

bool isCuttableWrite(long number, unsigned long long byteCount)
{
    // Only write and pwrite64 carry a single byte count in their third argument; vectored writes
    // are never cut, and a write of 0 or 1 byte has no middle to cut at.
    return (number == SYS_write || number == SYS_pwrite64) && byteCount >= 2;
}

// Lets only half of the bytes of the write the thread is entering through.
bool cutWriteShort(pid_t thread, unsigned long long byteCount)
{
#if defined(__x86_64__)
    user_regs_struct registers{};
    if (::ptrace(PTRACE_GETREGS, thread, nullptr, &registers) != 0)
        return false;
    // At syscall entry the third argument sits in rdx; lowering it before the kernel runs the call
    // makes only the first half reach the file, so a 10-byte write becomes 5 bytes.
    registers.rdx = byteCount / 2;
    return ::ptrace(PTRACE_SETREGS, thread, nullptr, &registers) == 0;
#elif defined(__aarch64__)
    user_regs_struct registers{};
    iovec vector{&registers, sizeof registers};
    if (::ptrace(PTRACE_GETREGSET, thread, NT_PRSTATUS, &vector) != 0)
        return false;
    // On aarch64 the arguments are in x0 to x5, so the count is regs[2].
    registers.regs[2] = byteCount / 2;
    return ::ptrace(PTRACE_SETREGSET, thread, NT_PRSTATUS, &vector) == 0;
#else
    // Elsewhere nothing can be cut, and canCutWrites keeps killPointsOf from offering such points.
    static_cast<void>(thread);
    static_cast<void>(byteCount);
    return false;
#endif
}

bool canCutWrites()
{
#if defined(__x86_64__) || defined(__aarch64__)
    return true;
#else
    return false;
#endif
}

// SIGCHLD stays blocked while a child is traced, so a wait with a deadline
// can sleep in sigtimedwait instead of polling.
class ChildSignalBlock {
public:
    ChildSignalBlock()
    {
        // Blocked in the calling thread before fork, so no SIGCHLD is lost between a child's
        // change and the wait; the old mask is kept for the child and for the destructor.
        sigemptyset(&m_childSignal);
        sigaddset(&m_childSignal, SIGCHLD);
        pthread_sigmask(SIG_BLOCK, &m_childSignal, &m_previous);
    }
    ChildSignalBlock(const ChildSignalBlock&) = delete;
    ChildSignalBlock& operator=(const ChildSignalBlock&) = delete;
    ~ChildSignalBlock() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

    const sigset_t& previous() const { return m_previous; }

    // The next state change of any traced thread; false when none came
    // before the deadline or there is nothing left to wait for.
    bool waitForAnyThread(Clock::time_point deadline, pid_t& thread, int& status) const
    {
        for (;;) {
            // __WALL also reports the child's threads, not only its main thread; WNOHANG lets the
            // loop check the deadline itself.
            thread = ::waitpid(-1, &status, __WALL | WNOHANG);
            if (thread > 0)
                return true;
            // ECHILD, with nothing left to wait for, ends the wait; an interrupted waitpid is
            // retried.
            if (thread < 0 && errno != EINTR)
                return false;
            // A SIGCHLD arriving between waitpid and sigtimedwait stays pending because it is
            // blocked, so sigtimedwait then returns at once instead of sleeping through it.
            const auto remaining = deadline - Clock::now();
            if (remaining <= Clock::duration::zero())
                return false;
            const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(remaining).count();
            // The remaining time is split into whole seconds and nanoseconds: 1.5 s left gives {1,
            // 500000000}.
            timespec timeout{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
            ::sigtimedwait(&m_childSignal, nullptr, &timeout);
        }
    }

private:
    sigset_t m_childSignal{};
    sigset_t m_previous{};
};

// Kills the child and reaps it with all its threads.
void killAndReap(pid_t child, const ChildSignalBlock& childSignals)
{
    ::kill(child, SIGKILL);
    // Bounded so a child that cannot be reaped cannot hang the test; stops and exits of other
    // threads are drained until the main thread's own end is seen.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    pid_t thread = 0;
    int status = 0;
    while (childSignals.waitForAnyThread(deadline, thread, status)) {
        if (thread == child && (WIFEXITED(status) || WIFSIGNALED(status)))
            return;
    }
}

} // namespace

QString KillPoint::describe(const QList<FileCall>& calls) const
{
    // A negative index is the point before any file call, which killPointsOf lists first.
    if (fileCall < 0)
        return QStringLiteral("before the first system call");
    // An index past the recorded calls is shown by number alone.
    const QString call = fileCall < calls.size()
                             ? QStringLiteral("%1 (file call %2)").arg(systemCallName(calls.at(fileCall).number)).arg(fileCall)
                             : QStringLiteral("file call %1").arg(fileCall);
    switch (at) {
    case At::Entry:
        return QStringLiteral("at the entry to ") + call;
    case At::Exit:
        return QStringLiteral("at the exit from ") + call;
    case At::ExitOfCutWrite:
        return QStringLiteral("in the middle of ") + call;
    }
    // Reached only for an At value outside the three listed.
    return call;
}

QString systemCallName(long number)
{
    // Named file calls are looked up first, then harmless ones, and anything else is shown by
    // number.
    if (const char* name = namedFileCalls().value(number))
        return QString::fromLatin1(name);
    if (const char* name = callsThatLeaveFilesAlone().value(number))
        return QString::fromLatin1(name);
    return QStringLiteral("system call %1").arg(number);
}

QList<KillPoint> killPointsOf(const QList<FileCall>& calls)
{
    // The first point is a default KillPoint; each call then adds entry and exit, and a cuttable
    // write adds a half-write point where registers can be changed. Example: a 10-byte write then
    // an openat give 1 + 3 + 2 = 6 points.
    QList<KillPoint> points{KillPoint{}};
    for (int index = 0; index < calls.size(); ++index) {
        points.append({index, KillPoint::At::Entry});
        points.append({index, KillPoint::At::Exit});
        if (calls.at(index).cuttable && canCutWrites())
            points.append({index, KillPoint::At::ExitOfCutWrite});
    }
    return points;
}

int execProgram(const QString& program, const QStringList& arguments)
{
    const QByteArray path = QFile::encodeName(program);
    // argv[0] is the program path itself.
    std::vector<QByteArray> storage{path};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    // storage is filled completely before pointers are taken, so no later push_back can move the
    // bytes under argv.
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // LeakSanitizer cannot work under ptrace and fails the program at its end
    // in a sanitizer build; the program's leaks are checked by the tests that
    // run it untraced.
    QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    sanitizerOptions += sanitizerOptions.isEmpty() ? "detect_leaks=0" : ":detect_leaks=0";
    ::setenv("ASAN_OPTIONS", sanitizerOptions.constData(), 1);
    ::execv(path.constData(), argv.data());
    // execv returns only on failure, and 127 is then the value for the work to pass on.
    return 127;
}

TracedRun runTraced(const std::function<int()>& work, std::optional<KillPoint> killPoint, int secondsAllowed)
{
    TracedRun run;
    // Blocked before fork, so the child's first stop cannot be missed.
    const ChildSignalBlock childSignals;
    const pid_t child = ::fork();
    if (child < 0) {
        run.problem = QStringLiteral("fork failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return run;
    }
    if (child == 0) {
        // The child puts back the test's own mask, so the work runs with signals as they were.
        pthread_sigmask(SIG_SETMASK, &childSignals.previous(), nullptr);
        // Exit code 126 means the child could not be traced and ran no work.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(126);
        ::raise(SIGSTOP);
        // No destructors, no exit handlers: the child is a copy of the test.
        ::_exit(work());
    }

    // One deadline covers the whole run, not each wait.
    const auto deadline = Clock::now() + std::chrono::seconds(secondsAllowed);
    // Records the reason, kills and reaps the child, and returns a copy of run with problem set.
    const auto fail = [&](const QString& problem) {
        run.problem = problem;
        killAndReap(child, childSignals);
        return run;
    };

    pid_t thread = 0;
    int status = 0;
    // The first stop must be the child's own SIGSTOP, raised after PTRACE_TRACEME.
    if (!childSignals.waitForAnyThread(deadline, thread, status) || thread != child || !WIFSTOPPED(status))
        return fail(QStringLiteral("the child did not stop at its start"));
    // TRACESYSGOOD marks syscall stops as SIGTRAP|0x80 so they differ from a real SIGTRAP;
    // EXITKILL kills the child if the test dies; TRACECLONE follows new threads so their calls are
    // counted too; TRACEEXEC turns an exec's SIGTRAP into an event stop.
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC;
    if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, options) != 0)
        return fail(QStringLiteral("ptrace options refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // A negative index kills the child before it has made any system call.
    if (killPoint && killPoint->fileCall < 0) {
        killAndReap(child, childSignals);
        run.killed = true;
        return run;
    }

    // The file call each thread is inside, or -1 for a call that leaves files alone.
    QHash<pid_t, int> callInside;
    // A real signal that stopped a thread is handed back when that same thread is resumed, so the
    // work still receives it.
    int signalToPass = 0;
    for (;;) {
        // Resumes the thread that stopped last; ESRCH means it is already gone, and the next wait
        // reports what became of it.
        if (::ptrace(PTRACE_SYSCALL, thread, nullptr, signalToPass) != 0 && errno != ESRCH)
            return fail(QStringLiteral("the child cannot be resumed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        signalToPass = 0;
        if (!childSignals.waitForAnyThread(deadline, thread, status))
            return fail(QStringLiteral("the child hung: it neither ended nor made a system call within %1 s")
                            .arg(secondsAllowed));
        // Threads other than the main one end quietly; only the main thread's end ends the run,
        // and a death by signal reports 128 plus the signal number.
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (thread != child)
                continue;
            run.exited = WIFEXITED(status);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return run;
        }
        if (!WIFSTOPPED(status))
            continue;

        const int stopSignal = WSTOPSIG(status);
        if (stopSignal != (SIGTRAP | 0x80)) {
            // Event stops (a new thread, an exec) and the stop each new
            // thread starts with pass nothing on; real childSignals go through.
            const bool isEvent = (status >> 16) != 0;
            if (!isEvent && stopSignal != SIGSTOP)
                signalToPass = stopSignal;
            continue;
        }

        __ptrace_syscall_info info{};
        // The kernel reports whether this is an entry or an exit, so the tracer does not pair
        // stops itself.
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, thread, sizeof info, &info) <= 0)
            return fail(QStringLiteral("the system call cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            const long number = static_cast<long>(info.entry.nr);
            if (!isFileCall(thread, number, info.entry.args)) {
                callInside[thread] = -1;
                continue;
            }
            const int index = static_cast<int>(run.fileCalls.size());
            // args[2] is read as a byte count for any call, but isCuttableWrite uses it only for
            // write and pwrite64.
            run.fileCalls.append({number, isCuttableWrite(number, info.entry.args[2])});
            callInside[thread] = index;
            // The index counts file calls of all threads in the order their entries stop, which is
            // why a kill point refers to the same call only when runs repeat that order.
            if (!killPoint || killPoint->fileCall != index)
                continue;
            // Killing at entry ends the child before the kernel runs the call.
            if (killPoint->at == KillPoint::At::Entry) {
                killAndReap(child, childSignals);
                run.killed = true;
                return run;
            }
            // For a half write the count is lowered now and the kill comes at the call's exit
            // below; if the call cannot be cut the run fails instead of killing after a full
            // write.
            if (killPoint->at == KillPoint::At::ExitOfCutWrite
                && (!run.fileCalls.back().cuttable || !cutWriteShort(thread, info.entry.args[2])))
                return fail(QStringLiteral("%1 cannot be cut short").arg(systemCallName(number)));
            continue;
        }
        if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            // The exit is matched to its entry by thread, since several threads may be inside
            // calls at once; a thread with no recorded entry gives -1.
            const int index = callInside.value(thread, -1);
            callInside[thread] = -1;
            // Exit and ExitOfCutWrite both kill here, after the kernel has completed the possibly
            // shortened call.
            if (index >= 0 && killPoint && killPoint->fileCall == index) {
                killAndReap(child, childSignals);
                run.killed = true;
                return run;
            }
        }
    }
}

} // namespace tintovar::test
