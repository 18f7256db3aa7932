#pragma once

#include "imaging/DibImage.h"

#include <QFrame>
#include <QImage>

namespace tintovar::imaging {

// A black-bordered picture frame that shows one image stretched over its whole
// client area (inside the border), proportions not kept, shrunk by area
// averaging. Without an image only the border is drawn.
//
// The frame does not own the image: it keeps a reference to the caller's
// DibImage and reads it when it scales. The DibImage object must outlive the
// frame's use of it (until clearImage(), the next showImage() or the frame's
// destruction); replacing its contents by assignment is fine, because the
// frame reads through the object.
//
// The scaled picture is kept between paints. It is made again only when
// showImage() says the pixels changed or the client area changed size, and
// then at the next paint, so several showImage() calls in one turn of the
// event loop cost one scaling and one paint.
class PreviewFrame : public QFrame {
    Q_OBJECT

public:
    explicit PreviewFrame(QWidget* parent = nullptr);

    // Puts a new frame in the place of `placeholder` (the label a dialog
    // template made for the frame): same parent, geometry, stacking, object
    // name and dynamic properties, so it is found under the placeholder's
    // control id. The placeholder is deleted. Returns the new frame, which
    // belongs to the parent, or null (and nothing changes) when the
    // placeholder has no parent to own the frame.
    static PreviewFrame* replacePlaceholder(QWidget* placeholder);

    // Shows `image`. Call again whenever its pixels have changed.
    void showImage(const DibImage& image);
    // Back to the bare border, as before the first scan.
    void clearImage();

    bool hasImage() const;
    // The image shown, or null.
    const DibImage* image() const { return m_image; }

    // The picture as last scaled for the client area (null before the first
    // paint with an image), and how many times it has been scaled: both let a
    // caller see that repaints reuse the picture.
    const QImage& scaledPicture() const { return m_scaledPicture; }
    int scalingCount() const { return m_scalingCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshScaledPicture(QSize pixelSize, qreal devicePixelRatio);

    const DibImage* m_image = nullptr;  // not owned
    QImage m_scaledPicture;
    bool m_scaledPictureIsCurrent = false;
    int m_scalingCount = 0;
};

} // namespace tintovar::imaging
