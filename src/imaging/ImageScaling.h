#pragma once

#include "imaging/DibImage.h"

#include <QImage>
#include <QSize>

// Ways of handing an image to Qt's painting.
namespace tintovar::imaging {

// The image's memory as a QImage, without copying: Format_BGR888 with the
// image's stride as bytesPerLine. QImage rows run top-down, so the picture
// appears upside down in it. The view reads the image's memory directly: it
// is valid only while `image` keeps that memory, and it never writes to it.
QImage memoryOrderView(const DibImage& image);

// The picture the right way up, as a QImage of its own (Format_BGR888). One
// full copy; painting code that only needs a scaled picture should use
// areaAverageScaled, which turns the picture round for free while it scales.
QImage uprightCopy(const DibImage& image);

// The picture stretched to exactly `size` without keeping its proportions,
// the right way up, as Format_RGB32. Every target pixel is the average of the
// source area it covers, weighted by how much of each source pixel lies in
// it, so a shrunk fine pattern turns into its mean colour instead of
// flickering as sampling would. Null when the image is null, `size` is empty
// or the memory cannot be had.
QImage areaAverageScaled(const DibImage& image, QSize size);

} // namespace tintovar::imaging
