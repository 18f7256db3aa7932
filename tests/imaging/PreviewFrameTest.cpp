/*
 * Tests PreviewFrame, a widget with a one-pixel black border whose inside is filled by the shown
 * image stretched over the whole content area. renderFrame paints the widget onto a magenta
 * canvas, so any pixel the frame leaves unpainted stands out; expectBlackBorder checks the edge.
 * scalingCount and scaledPicture expose the cached scaled picture, which is rebuilt only when the
 * image is shown again or the size changes. Other cases cover several showImage calls merging into
 * one paint, clearing, and putting the frame in place of a template label.
 */
#include "imaging/PreviewFrame.h"

#include "ImageFixtures.h"
#include "imaging/ImageRoutines.h"
#include "platform/DialogBuilder.h"

#include <QLabel>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace tintovar::imaging {
namespace {

QImage renderFrame(PreviewFrame& frame)
{
    // The canvas matches the widget size, and its magenta fill is a colour the frame never draws.
    QImage canvas(frame.size(), QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    frame.render(&canvas);
    return canvas;
}

// Every pixel of the one-pixel border is black.
void expectBlackBorder(const QImage& canvas)
{
    const QRgb black = qRgb(0, 0, 0);
    for (int x = 0; x < canvas.width(); ++x) {
        ASSERT_EQ(canvas.pixel(x, 0), black) << "top, x " << x;
        ASSERT_EQ(canvas.pixel(x, canvas.height() - 1), black) << "bottom, x " << x;
    }
    for (int y = 0; y < canvas.height(); ++y) {
        ASSERT_EQ(canvas.pixel(0, y), black) << "left, y " << y;
        ASSERT_EQ(canvas.pixel(canvas.width() - 1, y), black) << "right, y " << y;
    }
}

DibImage redBlue()
{
    const std::vector<std::uint8_t> scanned{255, 0, 0, 0, 0, 255};
    return imageFromScanBuffer(scanned.data(), 2, 1, 6);
}

TEST(PreviewFrame, WithoutAnImageDrawsOnlyTheBorder)
{
    PreviewFrame frame;
    frame.resize(100, 50);
    EXPECT_FALSE(frame.hasImage());
    const QImage canvas = renderFrame(frame);
    expectBlackBorder(canvas);
    // Without an image, the inside shows the palette's Window colour.
    const QRgb background = frame.palette().color(QPalette::Window).rgb();
    for (int y = 1; y < 49; ++y)
        for (int x = 1; x < 99; ++x)
            ASSERT_EQ(canvas.pixel(x, y), background) << x << ',' << y;
    // Nothing is scaled while there is no image.
    EXPECT_EQ(frame.scalingCount(), 0);

    const DibImage nullImage;
    // Showing a null image counts as showing nothing, and the render does not change.
    frame.showImage(nullImage);
    EXPECT_FALSE(frame.hasImage());
    EXPECT_EQ(renderFrame(frame), canvas);
}

TEST(PreviewFrame, ImageFillsTheWholeClientAreaWithoutLetterbox)
{
    const DibImage image = redBlue();
    PreviewFrame frame;
    frame.resize(100, 50);
    frame.showImage(image);
    // The one-pixel border leaves a content area of 98 x 48.
    ASSERT_EQ(frame.contentsRect(), QRect(1, 1, 98, 48));

    const QImage canvas = renderFrame(frame);
    expectBlackBorder(canvas);
    for (int y = 1; y < 49; ++y)
        for (int x = 1; x < 99; ++x)
            ASSERT_EQ(canvas.pixel(x, y), x < 50 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << ',' << y;
}

TEST(PreviewFrame, ShrinksAFinePatternToEvenGrey)
{
    const DibImage board = test::checkerboard(824, 1169);
    PreviewFrame frame;
    // Less the border, the content area is 360 x 460, the same target used in the scaling test.
    frame.resize(362, 462);
    frame.showImage(board);
    const QImage canvas = renderFrame(frame);
    for (int y = 1; y < 461; ++y) {
        for (int x = 1; x < 361; ++x) {
            const int level = qGray(canvas.pixel(x, y));
            ASSERT_TRUE(level >= 120 && level <= 136) << x << ',' << y << " level " << level;
        }
    }
}

TEST(PreviewFrame, RepaintsReuseTheScaledPictureUntilTheImageOrSizeChanges)
{
    DibImage image = test::randomImage(824, 1169, 61, 0xEE);
    PreviewFrame frame;
    frame.resize(362, 462);
    frame.showImage(image);

    const QImage first = renderFrame(frame);
    // A repaint at an unchanged size reuses the cached picture, so the count stays at 1.
    EXPECT_EQ(renderFrame(frame), first);
    EXPECT_EQ(frame.scalingCount(), 1);
    EXPECT_EQ(frame.scaledPicture().size(), QSize(360, 460));

    // New pixels in the same object, as a rebuild leaves them.
    ToneTable darker;
    BuildToneTable(darker, 40, 100, 255, 0, 100.0f);
    // New, darker pixels are written into the same DibImage object; brightness 40 is below the
    // neutral 100.
    ASSERT_TRUE(mapThroughToneTable(test::randomImage(824, 1169, 61, 0xEE), darker, image));
    // Showing the same object again must still rescale, because its pixels changed.
    frame.showImage(image);
    const QImage second = renderFrame(frame);
    EXPECT_EQ(frame.scalingCount(), 2);
    EXPECT_NE(second, first);
    // The centre of the content area gets darker.
    EXPECT_LT(qGray(second.pixel(180, 230)), qGray(first.pixel(180, 230)));

    // 202 x 102 less the border is 200 x 100, so the next paint scales again.
    frame.resize(202, 102);
    renderFrame(frame);
    EXPECT_EQ(frame.scalingCount(), 3);
    EXPECT_EQ(frame.scaledPicture().size(), QSize(200, 100));
}

TEST(PreviewFrame, SeveralChangesInOneTurnPaintOnce)
{
    const DibImage image = test::randomImage(824, 1169, 67, 0xEE);
    PreviewFrame frame;
    frame.resize(362, 462);
    // The frame must be on screen for the event loop to deliver real paint events.
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    frame.showImage(image);
    frame.showImage(image);
    frame.showImage(image);
    // showImage only schedules work; scaling happens in the paint.
    EXPECT_EQ(frame.scalingCount(), 0) << "nothing is scaled before the paint";
    // Waits up to about one second for the first paint.
    for (int attempt = 0; attempt < 100 && frame.scalingCount() == 0; ++attempt)
        QTest::qWait(10);
    // The extra wait lets any further queued paint run, so a count of 1 shows that the three calls
    // merged.
    QTest::qWait(50);
    EXPECT_EQ(frame.scalingCount(), 1);
}

TEST(PreviewFrame, ClearingGoesBackToTheBareBorder)
{
    const DibImage image = redBlue();
    PreviewFrame frame;
    frame.resize(100, 50);
    const QImage bare = renderFrame(frame);
    frame.showImage(image);
    ASSERT_NE(renderFrame(frame), bare);

    // Clearing also drops the cached scaled picture.
    frame.clearImage();
    EXPECT_FALSE(frame.hasImage());
    EXPECT_TRUE(frame.scaledPicture().isNull());
    EXPECT_EQ(renderFrame(frame), bare);
}

TEST(PreviewFrame, TakesThePlaceOfATemplateLabel)
{
    QWidget dialog;
    auto* before = new QLabel(&dialog);
    before->setGeometry(10, 20, 327, 460);
    // The placeholder sits between two siblings and carries both an object name and a controlId
    // property.
    auto* placeholder = new QLabel(&dialog);
    placeholder->setObjectName("control1009");
    placeholder->setProperty("controlId", 1009);
    placeholder->setGeometry(11, 19, 327, 460);
    auto* after = new QLabel(&dialog);

    PreviewFrame* frame = PreviewFrame::replacePlaceholder(placeholder);
    ASSERT_NE(frame, nullptr);
    // Lookup by id 1009 now finds the frame, so the id carries over.
    EXPECT_EQ(platform::controlById(dialog, 1009), frame);
    EXPECT_EQ(frame->parentWidget(), &dialog);
    EXPECT_EQ(frame->geometry(), QRect(11, 19, 327, 460));
    EXPECT_EQ(frame->objectName(), "control1009");
    // Only the two sibling labels remain.
    EXPECT_EQ(dialog.findChildren<QLabel*>().size(), 2) << "the placeholder is gone";

    // Stacked where the placeholder was: above the earlier sibling, below the later one.
    const QObjectList& children = dialog.children();
    EXPECT_LT(children.indexOf(before), children.indexOf(frame));
    EXPECT_LT(children.indexOf(frame), children.indexOf(after));

    QLabel orphan;
    // A label without a parent gives nullptr.
    EXPECT_EQ(PreviewFrame::replacePlaceholder(&orphan), nullptr);
}

} // namespace
} // namespace tintovar::imaging
