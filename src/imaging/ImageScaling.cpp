#include "imaging/ImageScaling.h"

#include "platform/VectorState.h"

#include <QColor>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tintovar::imaging {

namespace {

// The source pixels one target pixel covers along one axis: `count` pixels
// from `first`, their weights at `weightOffset` in AxisMap::weights.
struct AxisSpan {
    int first = 0;
    int count = 0;
    std::size_t weightOffset = 0;
};

struct AxisMap {
    std::vector<AxisSpan> spans;  // one per target pixel
    std::vector<float> weights;   // each span's weights add up to 1
};

// Measured in units where a source pixel is targetLength long and a target
// pixel sourceLength long, every boundary is a whole number, so the overlaps
// are exact and the same code serves shrinking and enlarging.
AxisMap mapAxis(int sourceLength, int targetLength)
{
    AxisMap map;
    map.spans.reserve(static_cast<std::size_t>(targetLength));
    const std::int64_t source = sourceLength;
    const std::int64_t target = targetLength;
    const float unitShare = 1.0f / static_cast<float>(sourceLength);
    for (std::int64_t position = 0; position < target; ++position) {
        const std::int64_t begin = position * source;
        const std::int64_t end = begin + source;
        const std::int64_t first = begin / target;
        const std::int64_t last = (end - 1) / target;
        map.spans.push_back({static_cast<int>(first), static_cast<int>(last - first + 1), map.weights.size()});
        for (std::int64_t pixel = first; pixel <= last; ++pixel) {
            const std::int64_t overlap = std::min(end, (pixel + 1) * target) - std::max(begin, pixel * target);
            map.weights.push_back(static_cast<float>(overlap) * unitShare);
        }
    }
    return map;
}

// Adds `weight` times each byte of a picture line to `sum`. Runs over whole
// lines, which the compiler turns into vector code.
void addWeightedLine(const std::uint8_t* line, float weight, std::vector<float>& sum)
{
    float* values = sum.data();
    const std::size_t count = sum.size();
    for (std::size_t index = 0; index < count; ++index)
        values[index] += weight * static_cast<float>(line[index]);
}

int toLevel(float value)
{
    return std::min(static_cast<int>(value + 0.5f), 255);
}

} // namespace

QImage memoryOrderView(const DibImage& image)
{
    if (image.isNull())
        return {};
    return QImage(image.pixels(), image.width(), image.height(), image.stride(), QImage::Format_BGR888);
}

QImage uprightCopy(const DibImage& image)
{
    return memoryOrderView(image).mirrored(false, true);
}

QImage areaAverageScaled(const DibImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    QImage scaled(size, QImage::Format_RGB32);
    if (scaled.isNull())
        return {};

    // The blending below is SSE code; after Qt's own 256-bit code it would
    // wait on the registers' upper halves (about a tenth of its time here).
    platform::clearUpperVectorHalves();

    const AxisMap columns = mapAxis(image.width(), size.width());
    const AxisMap rows = mapAxis(image.height(), size.height());
    // Each target row first blends its source lines at full width, then
    // shrinks or stretches that one blended line: the heavy blending runs
    // over contiguous bytes, the per-pixel weighting only over one line.
    std::vector<float> blended(static_cast<std::size_t>(image.pixelBytesPerRow()));

    for (int targetRow = 0; targetRow < size.height(); ++targetRow) {
        const AxisSpan& rowSpan = rows.spans[static_cast<std::size_t>(targetRow)];
        std::fill(blended.begin(), blended.end(), 0.0f);
        for (int index = 0; index < rowSpan.count; ++index) {
            // Memory row 0 is the picture's bottom line.
            const int memoryRow = image.height() - 1 - (rowSpan.first + index);
            addWeightedLine(image.row(memoryRow), rows.weights[rowSpan.weightOffset + static_cast<std::size_t>(index)],
                            blended);
        }

        auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(targetRow));
        for (const AxisSpan& columnSpan : columns.spans) {
            const float* pixel = blended.data() + static_cast<std::size_t>(columnSpan.first) * 3;
            const float* weight = columns.weights.data() + columnSpan.weightOffset;
            float blue = 0.0f;
            float green = 0.0f;
            float red = 0.0f;
            for (int index = 0; index < columnSpan.count; ++index, pixel += 3) {
                blue += weight[index] * pixel[0];
                green += weight[index] * pixel[1];
                red += weight[index] * pixel[2];
            }
            *out++ = qRgb(toLevel(red), toLevel(green), toLevel(blue));
        }
    }
    return scaled;
}

} // namespace tintovar::imaging
