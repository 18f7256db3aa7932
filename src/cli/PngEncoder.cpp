/*
 * Encodes an 8-bit RGB image into a QIODevice through libpng, one row at a time. The constructor
 * creates libpng's write and info structures and routes libpng's output to writeBytes. After that
 * the caller uses start for the header, addLine for each row and finish for the end. Each of these
 * members sets m_failure with setjmp before calling libpng. libpng's error callback keepError
 * stores the message and jumps back there, so the member returns false. Once a message is stored,
 * isUsable turns every later call away. Warnings are dropped, and flushing does nothing.
 */
#include "cli/PngEncoder.h"

#include "cli/PageOutput.h"

#include <QIODevice>

#include <png.h>


namespace tintovar::cli {

PngEncoder::PngEncoder(QIODevice& device)
{
    // The encoder itself is the error pointer, so keepError can find the encoder to store the
    // message and jump. A null result here, or from the info call, leaves m_info null, so isUsable
    // fails every later call.
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngEncoder::keepError, &PngEncoder::ignoreWarning);
    if (!m_png) {
        m_errorText = QStringLiteral("libpng could not start");
        return;
    }
    m_info = png_create_info_struct(m_png);
    if (!m_info) {
        m_errorText = QStringLiteral("libpng could not start");
        return;
    }
    // libpng keeps a pointer to `device` for writeBytes, so the device must outlive the encoder.
    png_set_write_fn(m_png, &device, &PngEncoder::writeBytes, &PngEncoder::flushDevice);
}

PngEncoder::~PngEncoder()
{
    png_destroy_write_struct(&m_png, &m_info);
}

bool PngEncoder::start(int width, int height, int resolution)
{
    if (!isUsable())
        return false;
    // setjmp returns zero when it is first set; it returns nonzero only after keepError jumps back
    // from inside a libpng call, and then the member reports failure.
    if (setjmp(m_failure))
        return false;
    png_set_IHDR(m_png, m_info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // pHYs stores pixels per metre, so the dots-per-inch figure is converted first and used for
    // both axes.
    const auto density = static_cast<png_uint_32>(dotsPerMetre(resolution));
    png_set_pHYs(m_png, m_info, density, density, PNG_RESOLUTION_METER);
    png_write_info(m_png, m_info);
    return true;
}

bool PngEncoder::addLine(const std::uint8_t* line)
{
    if (!isUsable())
        return false;
    if (setjmp(m_failure))
        return false;
    // libpng takes the row through a non-const pointer but only reads it.
    png_write_row(m_png, const_cast<png_bytep>(line));
    return true;
}

bool PngEncoder::finish()
{
    if (!isUsable())
        return false;
    if (setjmp(m_failure))
        return false;
    png_write_end(m_png, m_info);
    return true;
}

void PngEncoder::keepError(png_struct_def* png, const char* message)
{
    auto* encoder = static_cast<PngEncoder*>(png_get_error_ptr(png));
    // Only the first message is kept: the one that names the cause.
    if (encoder->m_errorText.isEmpty())
        encoder->m_errorText = QString::fromUtf8(message);
    // This jumps to the setjmp of whichever member made the libpng call, so control never returns
    // into libpng.
    std::longjmp(encoder->m_failure, 1);
}

// libpng warns about chunks it was asked to write as asked; none harms the
// image.
void PngEncoder::ignoreWarning(png_struct_def*, const char*) {}

void PngEncoder::writeBytes(png_struct_def* png, unsigned char* bytes, std::size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    // A short or failed write becomes a libpng error, so it reaches keepError and the current
    // member returns false with this text.
    if (device->write(reinterpret_cast<const char*>(bytes), qint64(length)) != qint64(length))
        png_error(png, "the device refused the bytes");
}

// The output file gathers writes and puts them on disk when it is committed.
void PngEncoder::flushDevice(png_struct_def*) {}

} // namespace tintovar::cli
