#include "colour/ColourLink.h"
#include "scanner/DriverLink.h"
#include "scanner/PreviewScan.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace tintovar::bench {
namespace {

// SANE's test device with its colour picture, through the SANE driver or
// through scanimage. The device covers 200 by 200 mm; at 100 dpi that is
// 787 lines of 787 pixels, which the driver pads to the 824 x 1169 preview.
constexpr const char* kDevice = "test:0";

// The build puts the driver and a copy of the project's SANE configuration
// (only the test backend) beside the benchmarks.
void useBuildSaneConfiguration()
{
    if (!qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR"))
        return;
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/sane-config");
    qputenv("SANE_CONFIG_DIR", folder.toLocal8Bit());
}

void BM_SaneDriverPreview(benchmark::State& state)
{
    useBuildSaneConfiguration();
    QTemporaryDir folder;
    const QString driverPath = folder.filePath(QStringLiteral("tintovar-sane-driver.so"));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/tintovar-sane-driver.so"), driverPath);
    QFile settings(folder.filePath(QStringLiteral("sane-driver.conf")));
    if (!settings.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the driver's settings");
        return;
    }
    settings.write(QByteArray("[Sane]\nDevice=") + kDevice + "\n\n[Options]\ntest-picture=Color pattern\n");
    settings.close();

    scanner::DriverLink driver;
    if (!driver.LoadDriver(driverPath) || !driver.InitDriver()) {
        state.SkipWithError("the SANE driver does not open the test device");
        return;
    }
    const colour::ColourLink colour;
    scanner::ScanParameterRecord record =
        scanner::PrepareScanParameters(scanner::ComputeScanArea(), driver.abilityEx(), false, driver);
    const scanner::ImageGeometry geometry = scanner::CopyScanGeometry(record);
    scanner::PageBuffer page = scanner::PageBuffer::allocate(scanner::pageBytes(geometry));

    for (auto _ : state) {
        if (scanner::RunScan(driver, colour, record, geometry, page.bytes()) != scanner::ScanPageRead) {
            state.SkipWithError("the scan failed");
            break;
        }
        benchmark::DoNotOptimize(page.data());
    }
    driver.TerminateAndFree();
}
BENCHMARK(BM_SaneDriverPreview)->Unit(benchmark::kMillisecond);

// The same area, resolution and picture from SANE's own frontend, a process
// per page as a script would run it.
void BM_ScanimageSameArea(benchmark::State& state)
{
    useBuildSaneConfiguration();
    const QString scanimage = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
    if (scanimage.isEmpty()) {
        state.SkipWithError("scanimage (Debian package sane-utils) is not installed");
        return;
    }
    const QStringList arguments{
        QStringLiteral("--device-name=%1").arg(QLatin1String(kDevice)), QStringLiteral("--format=pnm"),
        QStringLiteral("--mode"), QStringLiteral("Color"), QStringLiteral("--depth"), QStringLiteral("8"),
        QStringLiteral("--resolution"), QStringLiteral("100"), QStringLiteral("--test-picture"),
        QStringLiteral("Color pattern"), QStringLiteral("-l"), QStringLiteral("0"), QStringLiteral("-t"),
        QStringLiteral("0"), QStringLiteral("-x"), QStringLiteral("200"), QStringLiteral("-y"), QStringLiteral("200"),
    };
    for (auto _ : state) {
        QProcess process;
        process.start(scanimage, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("scanimage failed");
            break;
        }
        benchmark::DoNotOptimize(process.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_ScanimageSameArea)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tintovar::bench
