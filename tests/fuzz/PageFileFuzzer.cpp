// Any bytes as the sample driver's page file (a PPM picture), read for a page
// of any size from 1 by 1 to 64 by 64 pixels and drawn line by line as a
// scan reads it. Whatever the bytes:
// - the picture is refused, or the page has the size asked for and every line
//   can be drawn;
// - a binary colour PPM with 8-bit samples and all its pixels (checked here
//   with a parser of its own) is never refused, and every page pixel is the
//   exact colour of a picture pixel under it: stretched by nearest pixel,
//   and byte for byte the picture when the sizes are equal.

#include "FuzzSupport.h"

#include "ScanPage.h"

#include <QList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tintovar::fuzz {
namespace {

using sample_driver::ScanPage;

// A picture as the PPM format defines a binary colour one with samples up to
// 255: "P6", width, height and 255 as decimal numbers separated by
// whitespace and "#" comments, one whitespace character, then the pixels,
// three bytes each, top line first. A comment runs to the next line feed:
// Qt's reader, which the driver uses, does not end one at a lone carriage
// return.
struct RawPicture {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

class HeaderReader {
public:
    explicit HeaderReader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    std::optional<int> number()
    {
        skipSpaceAndComments();
        qint64 value = 0;
        const qsizetype start = m_position;
        while (m_position < m_bytes.size() && m_bytes[m_position] >= '0' && m_bytes[m_position] <= '9') {
            value = value * 10 + (m_bytes[m_position] - '0');
            if (value > 100000)
                return std::nullopt;
            ++m_position;
        }
        if (m_position == start)
            return std::nullopt;
        return static_cast<int>(value);
    }

    bool oneSpace()
    {
        if (m_position >= m_bytes.size() || !isSpace(m_bytes[m_position]))
            return false;
        ++m_position;
        return true;
    }

    qsizetype position() const { return m_position; }

private:
    static bool isSpace(char character)
    {
        return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v'
               || character == '\f';
    }

    void skipSpaceAndComments()
    {
        while (m_position < m_bytes.size()) {
            if (isSpace(m_bytes[m_position])) {
                ++m_position;
            } else if (m_bytes[m_position] == '#') {
                while (m_position < m_bytes.size() && m_bytes[m_position] != '\n')
                    ++m_position;
            } else {
                return;
            }
        }
    }

    const QByteArray& m_bytes;
    qsizetype m_position = 2;
};

std::optional<RawPicture> parseBinaryColour(const QByteArray& bytes)
{
    if (!bytes.startsWith("P6"))
        return std::nullopt;
    HeaderReader reader(bytes);
    if (!reader.oneSpace())
        return std::nullopt;
    const std::optional<int> width = reader.number();
    const std::optional<int> height = reader.number();
    const std::optional<int> largest = reader.number();
    if (!width || !height || !largest || *width < 1 || *height < 1 || *largest != 255 || !reader.oneSpace())
        return std::nullopt;
    const qsizetype pixelBytes = qsizetype(*width) * *height * 3;
    if (bytes.size() - reader.position() < pixelBytes)
        return std::nullopt;
    return RawPicture{*width, *height, bytes.sliced(reader.position(), pixelBytes)};
}

// The picture pixels a page pixel may show: those whose span overlaps the
// page pixel's span when both cover the same length.
struct Span {
    int first;
    int last;
};

Span sourceSpan(int position, int pageSize, int pictureSize)
{
    const qint64 first = qint64(position) * pictureSize / pageSize;
    const qint64 last = (qint64(position + 1) * pictureSize - 1) / pageSize;
    return {static_cast<int>(first), static_cast<int>(qMax(first, last))};
}

void checkPixels(const std::vector<std::uint8_t>& page, int width, int height, const RawPicture& picture)
{
    if (width == picture.width && height == picture.height) {
        require(QByteArray(reinterpret_cast<const char*>(page.data()), qsizetype(page.size())) == picture.pixels,
                "a page of the picture's own size is the picture byte for byte");
        return;
    }
    for (int y = 0; y < height; ++y) {
        const Span rows = sourceSpan(y, height, picture.height);
        for (int x = 0; x < width; ++x) {
            const Span columns = sourceSpan(x, width, picture.width);
            const std::uint8_t* pixel = page.data() + (std::size_t(y) * width + x) * 3;
            bool found = false;
            for (int row = rows.first; row <= rows.last && !found; ++row) {
                for (int column = columns.first; column <= columns.last && !found; ++column) {
                    const char* source = picture.pixels.constData() + (qsizetype(row) * picture.width + column) * 3;
                    found = std::equal(pixel, pixel + 3, reinterpret_cast<const std::uint8_t*>(source));
                }
            }
            require(found, "every page pixel is the colour of a picture pixel under it",
                    QStringLiteral("page pixel %1, %2").arg(x).arg(y));
        }
    }
}

// `raw` is what parseBinaryColour makes of `contents`.
void checkPage(const QByteArray& contents, const std::optional<RawPicture>& raw, int width, int height)
{
    const QString path = scratchFolder().path() + QStringLiteral("/page.ppm");
    writeWholeFile(path, contents);

    const std::optional<ScanPage> page = ScanPage::picture(path, width, height);
    if (!page) {
        require(!raw, "a whole binary colour picture is never refused",
                QStringLiteral("%1 by %2").arg(raw ? raw->width : 0).arg(raw ? raw->height : 0));
        return;
    }
    require(page->width() == width && page->height() == height && page->byteCount() == std::size_t(width) * height * 3,
            "the page has the size asked for");

    std::vector<std::uint8_t> bytes(page->byteCount());
    for (int y = 0; y < height; ++y)
        page->drawLine(y, bytes.data() + std::size_t(y) * page->bytesPerLine());
    if (raw)
        checkPixels(bytes, width, height, *raw);
}

} // namespace
} // namespace tintovar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    int width = input.ConsumeIntegralInRange<int>(1, 64);
    int height = input.ConsumeIntegralInRange<int>(1, 64);
    const bool pictureSize = input.ConsumeBool();
    const QByteArray contents = tintovar::fuzz::takeRemainingBytes(input);
    const std::optional<tintovar::fuzz::RawPicture> raw = tintovar::fuzz::parseBinaryColour(contents);
    // Often the picture's own size, where the page must be the picture itself.
    if (pictureSize && raw && raw->width <= 64 && raw->height <= 64) {
        width = raw->width;
        height = raw->height;
    }
    tintovar::fuzz::checkPage(contents, raw, width, height);
    return 0;
}
