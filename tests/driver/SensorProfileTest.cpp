/*
 * Checks that the sample driver, once its settings name an ICC profile, delivers the chart as
 * Little CMS converts it into that profile, and that StartScan fails and logs the reason when the
 * profile cannot be used. Each scan writes the settings into the fixture's driver folder, then
 * loads and initialises a fresh DriverLink. It sends any gamma tables, sets 120 by 80 pixels at 24
 * bits, reads line by line and stops. A scan with empty settings gives the neutral chart that
 * every expectation is derived from.
 */
#include "SampleDriverFolder.h"
#include "SampleProfiles.h"
#include "LittleCmsReference.h"

#include "scanner/DriverLink.h"

#include <QFile>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tintovar::scanner {
namespace {

using samples::SampleCast;
using samples::SampleProfileForm;
using test::callsNamed;
using test::SampleDriverFolder;

constexpr int kWidth = 120;
constexpr int kHeight = 80;
// Three bytes per 24-bit pixel, so each line is 360 bytes.
constexpr std::size_t kLineBytes = std::size_t{kWidth} * 3;

// What Little CMS itself makes of sRGB pixels seen through `profilePath`
// with the relative colorimetric intent, as the driver's sensor sees them.
std::vector<uint8_t> seenThroughProfile(const QString& profilePath, std::vector<uint8_t> pixels)
{
    return test::convertedToProfileByLittleCms(profilePath, std::move(pixels), INTENT_RELATIVE_COLORIMETRIC);
}

// The sample driver in a folder of its own, started afresh for each scan so
// that it reads its settings again.
class SensorProfileTest : public ::testing::Test {
protected:
    // Scans the whole chart with `settings`; empty when a call fails.
    // TerminateDriver at the end makes the next scan read the settings again.
    std::vector<uint8_t> scanChart(const QByteArray& settings)
    {
        m_folder.writeSettings(settings);
        DriverLink link;
        if (!link.LoadDriver(m_folder.driverPath()) || !link.InitDriver()) {
            ADD_FAILURE() << link.errorText().toStdString();
            return {};
        }
        std::vector<uint8_t> page = readChart(link);
        link.TerminateAndFree();
        return page;
    }

    std::vector<uint8_t> readChart(const DriverLink& link) const
    {
        // Channels are numbered 1 to 3 for SetGammaTable and index m_gammaTables at channel - 1. A
        // channel without a table is left untouched, and any call not returning 1 empties the
        // result.
        for (int32_t channel = 1; channel <= 3; ++channel) {
            std::optional<std::array<uint8_t, 256>> table = m_gammaTables[channel - 1];
            if (table && link.call(&DriverEntryPoints::m_pfnSetGammaTable, table->data(), channel, 256) != 1)
                return {};
        }
        ScanParameterRecord parameters;
        parameters.setPixelsPerLine(kWidth);
        parameters.setLines(kHeight);
        parameters.setBitsPerPixel(24);
        parameters.setXResolution(100);
        parameters.setYResolution(100);
        if (link.call(&DriverEntryPoints::m_pfnSetScanParameter, parameters.data()) != 1
            || link.call(&DriverEntryPoints::m_pfnStartScan) != 1)
            return {};
        std::vector<uint8_t> page(kLineBytes * kHeight);
        uint8_t flag = 0;
        for (int line = 0; line < kHeight; ++line) {
            if (link.call(&DriverEntryPoints::m_pfnReadScan, &flag, page.data() + kLineBytes * line,
                          static_cast<uint32_t>(kLineBytes))
                != 1)
                return {};
        }
        if (link.call(&DriverEntryPoints::m_pfnStopScan) != 1)
            return {};
        return page;
    }

    QString writeProfile(const QString& name, SampleCast cast, SampleProfileForm form)
    {
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(samples::writeSampleScannerProfile(path, cast, form));
        return path;
    }

    SampleDriverFolder m_folder;
    // One optional table per channel, red first. Whatever is set here applies to every later scan
    // of the same test.
    std::array<std::optional<std::array<uint8_t, 256>>, 3> m_gammaTables;
};

struct SensorCase {
    const char* name;
    SampleCast cast;
    SampleProfileForm form;
    bool absolutePath;  // otherwise relative to the driver's folder
    // +1 means red must end above blue, and -1 means blue above red.
    int redMinusBlueSign;  // which way the cast tips the chart's greys
};

void PrintTo(const SensorCase& sensorCase, std::ostream* stream)
{
    *stream << sensorCase.name;
}

class SensorCaseTest : public SensorProfileTest, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(SensorCaseTest, DeliversTheChartInTheRawColoursItsProfileDescribes)
{
    const SensorCase& sensor = GetParam();
    const QString profile = writeProfile(QStringLiteral("sensor.icc"), sensor.cast, sensor.form);
    // The reference scan has no profile, so it shows the chart as the driver draws it.
    const std::vector<uint8_t> chart = scanChart({});
    ASSERT_FALSE(chart.empty());

    // The absolute case gives the file's encoded path, and the others give only the name, which
    // the driver looks up in its own folder.
    const QByteArray setting = sensor.absolutePath ? QFile::encodeName(profile) : QByteArray("sensor.icc");
    const std::vector<uint8_t> raw = scanChart("Profile=" + setting + "\n");
    ASSERT_FALSE(raw.empty());

    const std::vector<uint8_t> expected = seenThroughProfile(profile, chart);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(test::firstDifferentByte(raw, expected), -1);

    // The ramp's middle grey, as the sensor saw it, carries the cast.
    const std::size_t middleGrey = kLineBytes * (kHeight / 8) + 3 * (kWidth / 2);
    ASSERT_EQ(chart[middleGrey], chart[middleGrey + 2]) << "the chart itself is neutral";
    const int redMinusBlue = int(raw[middleGrey]) - int(raw[middleGrey + 2]);
    constexpr int kVisibleCast = 12;
    // Multiplying by the sign makes both casts one test: warm needs red at least 12 above blue,
    // and cool needs blue at least 12 above red.
    EXPECT_GE(redMinusBlue * sensor.redMinusBlueSign, kVisibleCast)
        << "grey became " << int(raw[middleGrey]) << "," << int(raw[middleGrey + 1]) << "," << int(raw[middleGrey + 2]);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SensorCaseTest,
    ::testing::Values(SensorCase{"WarmMatrixShaper", SampleCast::Warm, SampleProfileForm::MatrixShaper, false, +1},
                      SensorCase{"CoolMatrixShaper", SampleCast::Cool, SampleProfileForm::MatrixShaper, true, -1},
                      SensorCase{"CoolLookUpTables", SampleCast::Cool, SampleProfileForm::LookUpTables, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorProfileTest, TheGammaTablesWorkOnWhatTheSensorSaw)
{
    const QString profile = writeProfile(QStringLiteral("sensor.icc"), SampleCast::Warm, SampleProfileForm::MatrixShaper);
    const std::vector<uint8_t> chart = scanChart({});
    ASSERT_FALSE(chart.empty());
    std::array<uint8_t, 256> inverted{};
    // Filling from the back gives inverted[v] = 255 - v, so 0 maps to 255 and 200 maps to 55.
    std::iota(inverted.rbegin(), inverted.rend(), uint8_t{0});
    // The table is set only after the reference scan, so the chart stays free of gamma, and only
    // red gets a table.
    m_gammaTables[0] = inverted;

    const std::vector<uint8_t> raw = scanChart("Profile=sensor.icc\n");
    ASSERT_FALSE(raw.empty());

    std::vector<uint8_t> expected = seenThroughProfile(profile, chart);
    ASSERT_EQ(expected.size(), raw.size());
    // Red bytes sit at offsets divisible by 3. The table is applied after the profile conversion,
    // matching a driver that runs gamma on the converted pixels.
    for (std::size_t red = 0; red < expected.size(); red += 3)
        expected[red] = inverted[expected[red]];
    EXPECT_EQ(test::firstDifferentByte(raw, expected), -1);
}

TEST_F(SensorProfileTest, EveryScanOfASessionSeesThroughTheProfile)
{
    const QString profile = writeProfile(QStringLiteral("sensor.icc"), SampleCast::Cool, SampleProfileForm::LookUpTables);
    const std::vector<uint8_t> chart = scanChart({});
    ASSERT_FALSE(chart.empty());
    // Both readChart calls below share one link with no TerminateDriver between them, so the
    // second scan must still see the profile loaded at initialisation.
    m_folder.writeSettings("Profile=sensor.icc\n");
    DriverLink link;
    ASSERT_TRUE(link.LoadDriver(m_folder.driverPath()) && link.InitDriver()) << link.errorText().toStdString();

    const std::vector<uint8_t> first = readChart(link);
    const std::vector<uint8_t> second = readChart(link);

    const std::vector<uint8_t> expected = seenThroughProfile(profile, chart);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(test::firstDifferentByte(first, expected), -1);
    EXPECT_EQ(test::firstDifferentByte(second, expected), -1);
}

// Each case leaves the profile unusable in its own way.
struct UnusableCase {
    const char* name;
    bool fileExists;
    // Written as sensor.icc only when fileExists is true, and must then be non-empty.
    QByteArray contents;
};

void PrintTo(const UnusableCase& unusableCase, std::ostream* stream)
{
    *stream << unusableCase.name;
}

class UnusableProfileTest : public SensorProfileTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableProfileTest, FailsStartScanAndSaysWhy)
{
    // The Missing case writes nothing, so the setting names a file that is absent.
    if (GetParam().fileExists) {
        ASSERT_FALSE(GetParam().contents.isEmpty());
        test::writeFile(m_folder.filePath(QStringLiteral("sensor.icc")), GetParam().contents);
    }

    EXPECT_TRUE(scanChart("Profile=sensor.icc\n").empty());

    // The driver logs its calls into the folder. Exactly one StartScan must appear, returning 0
    // and recording "unusable" under "profile".
    const QList<test::DriverCall> starts = callsNamed(m_folder.calls(), QStringLiteral("StartScan"));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].result(), 0);
    EXPECT_EQ(starts[0].text(QStringLiteral("profile")), QStringLiteral("unusable"));
}

INSTANTIATE_TEST_SUITE_P(Table, UnusableProfileTest,
                         ::testing::Values(UnusableCase{"Missing", false, {}},
                                           UnusableCase{"NotAProfile", true, QByteArray(512, 'x')},
                                           UnusableCase{"Greyscale", true, test::greyProfile()}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tintovar::scanner
