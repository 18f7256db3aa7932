/*
 * Runs a built program as a child process and collects its exit status, standard output, standard
 * error and, on request, what it wrote to a pseudo-terminal; it also reads images back for
 * comparison. runProgram builds the child's environment with environmentFor and sets up the
 * terminal and file-size limit in the child before it runs. It then polls until the program ends
 * or two minutes pass, draining the terminal and calling whileRunning along the way. pagesOfFile
 * splits binary PNM files page by page itself and hands every other format to QImageReader;
 * firstDifference finds the first byte where two RGB888 images differ.
 */
#include "CommandRun.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace tintovar::test {

namespace {

// The controlling side of a pseudo-terminal, for a program's standard error.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        m_controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // A failure at any step leaves m_terminal at -1, so isOpen is false, and runProgram fails
        // only when a terminal was asked for.
        if (m_controller < 0 || ::grantpt(m_controller) != 0 || ::unlockpt(m_controller) != 0)
            return;
        // The controller is made non-blocking so readAvailable returns once nothing is waiting
        // instead of stalling the polling loop.
        m_terminal = ::open(::ptsname(m_controller), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::fcntl(m_controller, F_SETFL, ::fcntl(m_controller, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal()
    {
        closeTerminal();
        if (m_controller >= 0)
            ::close(m_controller);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return m_controller >= 0 && m_terminal >= 0; }
    int terminal() const { return m_terminal; }
    // Once the program has it, the parent's copy would keep it open.
    void closeTerminal()
    {
        if (m_terminal >= 0)
            ::close(m_terminal);
        m_terminal = -1;
    }

    void readAvailable(QByteArray& into) const
    {
        char block[4096];
        for (;;) {
            const ssize_t count = ::read(m_controller, block, sizeof block);
            // Stops on end of file and on any error, including the one a non-blocking read gives
            // when nothing is left to read.
            if (count <= 0)
                return;
            into.append(block, count);
        }
    }

private:
    int m_controller = -1;
    int m_terminal = -1;
};

QProcessEnvironment environmentFor(const CommandSetup& setup)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(display));
    environment.insert(QStringLiteral("SANE_CONFIG_DIR"), QStringLiteral(TINTOVAR_SANE_CONFIG_DIR));
    for (const QString& assignment : setup.environment) {
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        // Everything after the first '=' is the value: "A=b=c" sets A to "b=c", while "A=" or a
        // bare "A" removes A.
        const QString value = assignment.section(QLatin1Char('='), 1);
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    return environment;
}

} // namespace

std::ostream& operator<<(std::ostream& stream, const CommandResult& result)
{
    return stream << "exit " << result.exitCode << (result.exitStatus == QProcess::CrashExit ? " (crashed)" : "")
                  << (result.finished ? "" : " (killed: did not end)") << ", errors: \""
                  << result.errors.toStdString() << '"';
}

CommandResult runProgram(const QString& program, const CommandSetup& setup)
{
    constexpr int kLongestRunMilliseconds = 120000;
    PseudoTerminal terminal;
    CommandResult result;
    if (setup.terminal && !terminal.isOpen()) {
        ADD_FAILURE() << "no pseudo-terminal";
        return result;
    }

    QProcess process;
    // Relative names are looked up in binaryDir(); absolute paths are used as they stand.
    process.setProgram(program.startsWith(QLatin1Char('/')) ? program : binaryDir() + QLatin1Char('/') + program);
    process.setArguments(setup.arguments);
    process.setProcessEnvironment(environmentFor(setup));
    const int terminalDescriptor = setup.terminal ? terminal.terminal() : -1;
    const rlim_t limit = setup.fileSizeLimit;
    // The modifier runs in the child between fork and exec, so it captures only plain values and
    // not the PseudoTerminal object.
    process.setChildProcessModifier([terminalDescriptor, limit] {
        if (terminalDescriptor >= 0)
            ::dup2(terminalDescriptor, STDERR_FILENO);
        if (limit > 0) {
            // Ignored, the signal leaves the failing write to report itself.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are set alike, so the program cannot raise its own limit.
            const rlimit limited{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &limited);
        }
    });
    process.start();
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "cannot start " << program.toStdString() << ": " << process.errorString().toStdString();
        return result;
    }
    // This can only happen after the start, because the child must inherit the descriptor while it
    // is still open.
    terminal.closeTerminal();

    QElapsedTimer clock;
    clock.start();
    // Without a whileRunning callback nothing is watched, and the loop waits a second at a time.
    bool watching = static_cast<bool>(setup.whileRunning);
    while (process.state() != QProcess::NotRunning && clock.elapsed() < kLongestRunMilliseconds) {
        // Polls in 10 ms steps while the callback still wants calls, so it sees the program often;
        // the terminal is drained after every step so its output does not pile up.
        process.waitForFinished(watching ? 10 : 1000);
        if (setup.terminal)
            terminal.readAvailable(result.terminal);
        if (watching && process.state() != QProcess::NotRunning)
            watching = !setup.whileRunning(process);
    }
    result.finished = process.state() == QProcess::NotRunning;
    // After 120000 ms the program is killed, and finished stays false so operator<< reports
    // "killed".
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    // A last drain catches what the program wrote just before it ended.
    if (setup.terminal)
        terminal.readAvailable(result.terminal);
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QImage imageFromBytes(const QByteArray& bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB888);
}

QList<QImage> pagesOfFile(const QString& path)
{
    QList<QImage> pages;
    // PNM pages follow one another in the file; Qt reads only the first.
    const QByteArray file = readFile(path);
    if (file.startsWith("P6")) {
        // Each page header is P6, width, height, 255 and one whitespace; only the next 64 bytes
        // are searched for it.
        static const QRegularExpression header(QStringLiteral("^P6\\s+(\\d+)\\s+(\\d+)\\s+255\\s"));
        for (qsizetype position = 0; position < file.size();) {
            const QRegularExpressionMatch match = header.match(QString::fromLatin1(file.sliced(position, std::min<qsizetype>(64, file.size() - position))));
            if (!match.hasMatch())
                break;
            // For example, "P6 4 2 255\n" is 11 bytes and is followed by 4*2*3 = 24 pixel bytes,
            // so the page is 35 bytes and the next one starts at 35.
            const qsizetype size = match.capturedLength() + match.captured(1).toLongLong() * match.captured(2).toLongLong() * 3;
            // A short last page is cut at the end of the file rather than read past it.
            pages.append(imageFromBytes(file.sliced(position, std::min(size, file.size() - position))));
            position += size;
        }
        return pages;
    }
    QImageReader reader(path);
    // At least one read is tried even when the reader reports no image count.
    const int count = std::max(reader.imageCount(), 1);
    for (int page = 0; page < count; ++page) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        pages.append(image.convertToFormat(QImage::Format_RGB888));
        reader.jumpToNextImage();
    }
    return pages;
}

std::string firstDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size()) {
        return "size " + std::to_string(actual.width()) + " x " + std::to_string(actual.height()) + ", expected "
               + std::to_string(expected.width()) + " x " + std::to_string(expected.height());
    }
    for (int y = 0; y < actual.height(); ++y) {
        const uchar* got = actual.constScanLine(y);
        const uchar* wanted = expected.constScanLine(y);
        // Only width * 3 bytes of each line are compared, so the padding at the end of a scan line
        // is ignored; both images are taken to be RGB888.
        for (int x = 0; x < actual.width() * 3; ++x) {
            if (got[x] != wanted[x])
                return "line " + std::to_string(y) + ", byte " + std::to_string(x) + ": got "
                       + std::to_string(got[x]) + ", expected " + std::to_string(wanted[x]);
        }
    }
    return {};
}

} // namespace tintovar::test
