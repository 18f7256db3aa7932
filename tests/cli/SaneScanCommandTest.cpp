/*
 * Scans SANE's test device with tintovar-scan and with SANE's scanimage, at each resolution of the
 * instantiation: the same 200 x 200 area, in colour, at 8 bits. The command's PNM page must equal
 * scanimage's page pixel for pixel, once each reference line is cut to the command's narrower
 * width. The test is skipped when scanimage is not installed.
 */
#include "CommandRun.h"
#include "MainDialogFixture.h"
#include "ScanImage.h"

#include <gtest/gtest.h>

namespace tintovar::test {
namespace {

// SANE's test device through the sample installation's SANE scanner, against
// SANE's own command-line frontend scanning the same area at the same
// resolution.
class SaneScanCommand : public MainDialogFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // Set before the fixture's SetUp, so the variable is in place for everything that follows
        // it.
        qputenv("SANE_CONFIG_DIR", QByteArrayLiteral(TINTOVAR_SANE_CONFIG_DIR));
        MainDialogFixture::SetUp();
    }

    TemporaryFolder outputs;
};

TEST_P(SaneScanCommand, ScansWhatScanimageScansOfTheSameArea)
{
    if (scanimagePath().isEmpty())
        GTEST_SKIP() << "scanimage (Debian package sane-utils) is not installed";
    const int resolution = GetParam();
    const QString page = outputs.filePath("page.pnm");

    const CommandResult result =
        runProgram("tintovar-scan", {{"--root", root.path(), "--scanner", "SANE Test Device", "--icc", "off", "--area",
                                      "200x200", "--resolution", QString::number(resolution), "-o", page},
                                     {kOpensSaneDevice}});
    ASSERT_EQ(result.exitCode, 0) << result;
    QString failure;
    const std::optional<ReferencePage> reference = scanWithScanimage(
        "test:0", {"--mode", "Color", "--depth", "8", "--resolution", QString::number(resolution), "-l", "0", "-t", "0",
                   "-x", "200", "-y", "200", "--test-picture", "Color pattern"},
        failure);
    ASSERT_TRUE(reference) << failure.toStdString();

    // The command's lines hold a multiple of 4 pixels: the device's line cut
    // to that.
    const QImage scanned = pagesOfFile(page).value(0);
    ASSERT_EQ(scanned.height(), reference->height);
    // The reference width rounded down to a multiple of 4, for example 787 to 784.
    ASSERT_EQ(scanned.width(), reference->width / 4 * 4);
    QImage expected(scanned.size(), QImage::Format_RGB888);
    for (int line = 0; line < expected.height(); ++line)
        std::copy_n(reference->line(line), expected.width() * 3, expected.scanLine(line));
    EXPECT_EQ(firstDifference(scanned, expected), "");
}

// Runs the comparison once at 100 dpi and once at 150 dpi.
INSTANTIATE_TEST_SUITE_P(Resolutions, SaneScanCommand, ::testing::Values(100, 150));

} // namespace
} // namespace tintovar::test
