/*
 * Draws a DibImage the frame does not own, stretched over the contents area, and keeps the scaled
 * picture between paints. showImage and clearImage only mark that picture stale and ask for a
 * repaint. paintEvent works out the size in device pixels and calls refreshScaledPicture, which
 * scales again only when the picture is stale or that size has changed. replacePlaceholder swaps a
 * dialog's placeholder widget for a new frame.
 */
#include "imaging/PreviewFrame.h"

#include "imaging/ImageScaling.h"

#include <QPainter>
#include <QPalette>
#include <QVariant>

namespace tintovar::imaging {

PreviewFrame::PreviewFrame(QWidget* parent)
    : QFrame(parent)
{
    // A plain box with a black WindowText colour gives the one-pixel black border.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette framePalette = palette();
    framePalette.setColor(QPalette::WindowText, Qt::black);
    setPalette(framePalette);
}

PreviewFrame* PreviewFrame::replacePlaceholder(QWidget* placeholder)
{
    QWidget* parent = placeholder != nullptr ? placeholder->parentWidget() : nullptr;
    if (parent == nullptr)
        return nullptr;
    auto* frame = new PreviewFrame(parent);
    frame->setGeometry(placeholder->geometry());
    frame->setObjectName(placeholder->objectName());
    for (const QByteArray& name : placeholder->dynamicPropertyNames())
        frame->setProperty(name.constData(), placeholder->property(name.constData()));
    // Stacking the frame directly under the placeholder keeps its place once the placeholder is
    // gone.
    frame->stackUnder(placeholder);
    if (placeholder->isVisible())
        frame->show();
    // The parent owns the placeholder; deleting it also takes it off the
    // parent's children, so the id lookup finds only the frame.
    delete placeholder;
    return frame;
}

void PreviewFrame::showImage(const DibImage& image)
{
    m_image = &image;
    // Scaling waits for the next paint, so several calls before it cost one scaling.
    m_scaledPictureIsCurrent = false;
    update();
}

void PreviewFrame::clearImage()
{
    m_image = nullptr;
    m_scaledPicture = QImage();
    m_scaledPictureIsCurrent = false;
    update();
}

bool PreviewFrame::hasImage() const
{
    return m_image != nullptr && !m_image->isNull();
}

void PreviewFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    if (!hasImage() || area.isEmpty())
        return;

    // Scaled to device pixels, so a high-density screen gets a sharp picture
    // rather than an enlarged one.
    const qreal ratio = devicePixelRatioF();
    // A 200x100 area at ratio 1.5 asks for a 300x150 picture.
    refreshScaledPicture((QSizeF(area.size()) * ratio).toSize(), ratio);
    if (m_scaledPicture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(area.topLeft(), m_scaledPicture);
}

void PreviewFrame::refreshScaledPicture(QSize pixelSize, qreal devicePixelRatio)
{
    // Reuse the picture only when no showImage came since it was made and the size still matches.
    if (m_scaledPictureIsCurrent && m_scaledPicture.size() == pixelSize)
        return;
    m_scaledPicture = areaAverageScaled(*m_image, pixelSize);
    // With the ratio set, the painter draws the 300x150 picture over the 200x100 logical area.
    m_scaledPicture.setDevicePixelRatio(devicePixelRatio);
    m_scaledPictureIsCurrent = true;
    ++m_scalingCount;
}

} // namespace tintovar::imaging
