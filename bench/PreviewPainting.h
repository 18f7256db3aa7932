#pragma once

#include "imaging/DibImage.h"
#include "imaging/PreviewFrame.h"

#include <QImage>
#include <QSize>
#include <QWidget>

// What the benchmarks share: the preview page and the two frames showing it.
namespace tintovar::bench {

inline constexpr int previewWidth = 824;
inline constexpr int previewHeight = 1169;

// The client area of a picture frame at a common dialog font: 218 x 283
// dialog units come to about this many pixels.
inline constexpr QSize typicalFrameClientSize{360, 460};

// A preview page of pseudo-random pixels, so no table entry or cache line is
// favoured.
imaging::DibImage makePreviewPage();

// The left and right picture frames side by side in one window, painted the
// way one repaint of the dialog paints them: both rendered into one canvas.
class PreviewPainter {
public:
    explicit PreviewPainter(QSize frameClientSize = typicalFrameClientSize);

    imaging::PreviewFrame& left() { return *m_left; }
    imaging::PreviewFrame& right() { return *m_right; }

    void paint();
    const QImage& canvas() const { return m_canvas; }

private:
    QWidget m_window;
    imaging::PreviewFrame* m_left;   // owned by m_window
    imaging::PreviewFrame* m_right;  // owned by m_window
    QImage m_canvas;
};

} // namespace tintovar::bench
