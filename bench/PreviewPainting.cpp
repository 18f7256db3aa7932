/*
 * Builds the benchmarks' shared page and the two-frame painter. A fixed seed gives every run the
 * same pixels. The painter places both frames side by side in one window and paints by rendering
 * each into a single canvas at its own position.
 */
#include "PreviewPainting.h"

#include <QPoint>

#include <random>

namespace tintovar::bench {

imaging::DibImage makePreviewPage()
{
    imaging::DibImage page = imaging::DibImage::create(previewWidth, previewHeight);
    std::mt19937 generator(2024);
    for (int row = 0; row < page.height(); ++row) {
        std::uint8_t* bytes = page.row(row);
        for (int index = 0; index < page.pixelBytesPerRow(); ++index)
            bytes[index] = static_cast<std::uint8_t>(generator());
    }
    return page;
}

PreviewPainter::PreviewPainter(QSize frameClientSize)
    : m_left(new imaging::PreviewFrame(&m_window))
    , m_right(new imaging::PreviewFrame(&m_window))
{
    // One pixel of border on every side.
    const QSize frameSize = frameClientSize + QSize(2, 2);
    m_left->setGeometry(QRect(QPoint(0, 0), frameSize));
    // With the default 360 × 460 client area, frames are 362 × 462, so the right one starts at x
    // 370 and the window is 732 wide.
    m_right->setGeometry(QRect(QPoint(frameSize.width() + 8, 0), frameSize));
    m_window.resize(2 * frameSize.width() + 8, frameSize.height());
    m_canvas = QImage(m_window.size(), QImage::Format_RGB32);
}

void PreviewPainter::paint()
{
    m_left->render(&m_canvas, m_left->pos());
    m_right->render(&m_canvas, m_right->pos());
}

} // namespace tintovar::bench
