#include "MainDialogFixture.h"

#include "SaneConfiguration.h"

#include <QPushButton>
#include <QTest>

namespace tintovar::test {
namespace {

// SANE's test device, chosen in the scanner list of the sample installation
// and scanned through the SANE driver like any scanner.
class SaneTestDevice : public MainDialogFixture {
protected:
    void SetUp() override
    {
        useProjectSaneConfiguration();
        MainDialogFixture::SetUp();
    }

    QString folder() const { return scannerFolder(sample::saneTestScanner()); }
};

TEST_F(SaneTestDevice, IsListedAndScansTheWholePreview)
{
    ASSERT_TRUE(start(2));
    EXPECT_EQ(dialog->windowTitle(), "Tintovar: SANE Test Device");
    dialog->setScanProgressDelay(0);
    dialog->show();
    scan();

    EXPECT_TRUE(messages.shown.isEmpty());
    const imaging::DibImage& page = dialog->originalImage();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), 824);
    EXPECT_EQ(page.height(), 1169);
    // The device's colour pattern covers the top; past its 200 mm the page is white.
    const std::uint8_t* topRow = page.row(page.height() - 1 - 100);
    EXPECT_FALSE(std::all_of(topRow, topRow + page.pixelBytesPerRow(),
                             [](std::uint8_t byte) { return byte == 255; }));
    const std::uint8_t* bottomRow = page.row(0);
    EXPECT_TRUE(std::all_of(bottomRow, bottomRow + page.pixelBytesPerRow(),
                            [](std::uint8_t byte) { return byte == 255; }));
    EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(SaneTestDevice, AJammedReadGivesTheStatusReportWithItsText)
{
    writeFile(folder() + "sane-driver.conf",
              "[Sane]\nDevice=test:0\n\n[Options]\ntest-picture=Color pattern\n"
              "read-return-value=SANE_STATUS_JAMMED\n");
    ASSERT_TRUE(start(2));
    scan();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains("ErrorCode: 6 \nPaper jam in the document feeder."))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].caption, "Scanner");
    EXPECT_TRUE(dialog->originalImage().isNull());
    EXPECT_TRUE(control<QPushButton>(1002)->isEnabled());
    // Closed as a user closes it, which ends the device's frame.
    QTest::mouseClick(control<QPushButton>(2), Qt::LeftButton);
}

TEST_F(SaneTestDevice, ADeviceThatCannotBeOpenedGivesItsErr129Text)
{
    writeFile(folder() + "sane-driver.conf", "[Sane]\nDevice=test:99\n");
    EXPECT_FALSE(start(2));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith("The scanner does not answer."))
        << messages.shown[0].text.toStdString();
}

} // namespace
} // namespace tintovar::test
