#include "SampleInstallation.h"

#include "platform/ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

extern char** environ;

namespace tintovar::bench {
namespace {

// tintovar-scan as a user runs it, a process per scan, timed from its start to
// its end; the peak resident size is the process's own, as the kernel
// reports it when the process is reaped.
struct ProcessRun {
    int exitCode = -1;
    double seconds = 0;
    long peakResidentKiB = 0;
};

std::optional<ProcessRun> runProcess(const QString& program, const QStringList& arguments, const QString& outputPath)
{
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output = QFile::encodeName(outputPath.isEmpty() ? QStringLiteral("/dev/null") : outputPath);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return std::nullopt;
    ProcessRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakResidentKiB = usage.ru_maxrss;
    return run;
}

QString binary(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// The sample installation, with the flatbed's lamp ready at once and one
// stored preset for the flatbed and for the SANE test device, and SANE
// pointed at the build's configuration (only its test device).
class SampleRoot {
public:
    SampleRoot()
    {
        if (qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR"))
            qputenv("SANE_CONFIG_DIR", QFile::encodeName(QCoreApplication::applicationDirPath() + "/sane-config"));
        QString errorText;
        if (!m_root.isValid()
            || !sample::installSampleRoot(m_root.path(), QCoreApplication::applicationDirPath(), &errorText))
            return;
        const QString flatbed = m_root.filePath(QStringLiteral("twain_32/Flatbed/"));
        platform::writeProfileString(flatbed + "sample-driver.conf", u"Driver", u"LampStatus", QStringLiteral("1"));
        QByteArray table(256, '\0');
        for (int level = 0; level < 256; ++level)
            table[level] = static_cast<char>(std::min(255, level * 5 / 4));
        m_ready = appendPreset(flatbed + "hueset.qzc", table)
                  && appendPreset(m_root.filePath(QStringLiteral("twain_32/SaneTest/hueset.qzc")), table);
    }

    bool isReady() const { return m_ready; }
    QString path() const { return m_root.path(); }
    QString filePath(const QString& name) const { return m_root.filePath(name); }

private:
    static bool appendPreset(const QString& presetFile, const QByteArray& table)
    {
        QFile presets(presetFile);
        return presets.open(QIODevice::Append) && presets.write(table) == table.size();
    }

    QTemporaryDir m_root;
    bool m_ready = false;
};

// Laid out once for all the runs; no run changes what it holds but its own
// output file.
const SampleRoot& sampleRoot()
{
    static const SampleRoot root;
    return root;
}

// Runs the command for each iteration; what each run took is the
// iteration's time.
void timeRuns(benchmark::State& state, const QString& program, const QStringList& arguments,
              const QString& outputPath = {})
{
    long peakKiB = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::optional<ProcessRun> run = runProcess(program, arguments, outputPath);
        if (!run || run->exitCode != 0) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(run->seconds);
        seconds += run->seconds;
        peakKiB = std::max(peakKiB, run->peakResidentKiB);
    }
    state.counters["pages_per_minute"] = double(state.iterations()) * 60.0 / seconds;
    // The child is started with the benchmark's own memory mapped until it
    // runs the program, and the kernel counts that too: figures at or below
    // the benchmark's own size (about 50 MiB) say only "no more than that".
    state.counters["peak_rss_MiB"] = double(peakKiB) / 1024.0;
}

// One A4 page from the sample flatbed, through the ICC conversion and a
// stored preset, at the resolution given, written as PNG, or as PNM (no
// compression: the encoder's share of time and memory is then nearly nil).
void BM_ScanCommandA4(benchmark::State& state, const char* extension)
{
    const SampleRoot& root = sampleRoot();
    if (!root.isReady()) {
        state.SkipWithError("the sample installation cannot be laid out");
        return;
    }
    const int resolution = int(state.range(0));
    timeRuns(state, binary("tintovar-scan"),
             {"--root", root.path(), "--preset", "1", "--icc", "on", "--resolution", QString::number(resolution), "-q",
              "-o", root.filePath(QStringLiteral("page.") + QLatin1String(extension))});
    // A4 at the resolution, as the flatbed's lines hold a multiple of 8
    // pixels: the page buffer's size.
    const double pixels = double(2480 * resolution / 300 / 8 * 8) * double(3508 * resolution / 300);
    state.counters["page_MiB"] = pixels * 3 / (1024.0 * 1024.0);
}
BENCHMARK_CAPTURE(BM_ScanCommandA4, png, "png")
    ->Arg(150)->Arg(300)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ScanCommandA4, pnm, "pnm")
    ->Arg(150)->Arg(300)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ScanCommandA4, tiff, "tif")
    ->Arg(300)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ScanCommandA4, pdf, "pdf")
    ->Arg(300)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ScanCommandA4, jpeg, "jpg")
    ->Arg(300)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// SANE's test device, its whole 200 x 200 mm at the resolution given, as PNG:
// through tintovar-scan (SANE driver, the ICC conversion and a stored preset)
// and through SANE's own frontend, in turn, so a change in the machine's speed
// meets both alike. The iteration's time is tintovar-scan's; the counters give
// both medians and the median of the pairs' ratios.
void BM_SaneTestDevicePngBesideScanimage(benchmark::State& state)
{
    const SampleRoot& root = sampleRoot();
    const QString scanimage = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
    if (!root.isReady()) {
        state.SkipWithError("the sample installation cannot be laid out");
        return;
    }
    if (scanimage.isEmpty()) {
        state.SkipWithError("scanimage (Debian package sane-utils) is not installed");
        return;
    }
    const QString resolution = QString::number(state.range(0));
    const QStringList tintovarArguments{"--root", root.path(), "--scanner", "SANE Test Device", "--icc", "on",
                                        "--preset", "1", "--area", "200x200", "--resolution", resolution,
                                        "-q", "-o", root.filePath("sane.png")};
    // The test device's settings as the SANE scanner folder sets them.
    const QStringList scanimageArguments{"--device-name=test:0", "--format=png", "--mode", "Color", "--depth", "8",
                                         "--resolution", resolution, "--test-picture", "Color pattern", "-l", "0",
                                         "-t", "0", "-x", "200", "-y", "200"};
    std::vector<double> tintovarSeconds;
    std::vector<double> scanimageSeconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        const std::optional<ProcessRun> tintovar = runProcess(binary("tintovar-scan"), tintovarArguments, {});
        const std::optional<ProcessRun> frontend =
            runProcess(scanimage, scanimageArguments, root.filePath("scanimage.png"));
        if (!tintovar || tintovar->exitCode != 0 || !frontend || frontend->exitCode != 0) {
            state.SkipWithError("a scan failed");
            return;
        }
        state.SetIterationTime(tintovar->seconds);
        tintovarSeconds.push_back(tintovar->seconds);
        scanimageSeconds.push_back(frontend->seconds);
        ratios.push_back(tintovar->seconds / frontend->seconds);
    }
    state.counters["tintovar_ms"] = median(tintovarSeconds) * 1000.0;
    state.counters["scanimage_ms"] = median(scanimageSeconds) * 1000.0;
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_SaneTestDevicePngBesideScanimage)
    ->Arg(150)->Arg(300)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
} // namespace tintovar::bench
