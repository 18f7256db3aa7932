#pragma once

#include <QString>

#include <csetjmp>
#include <cstdint>

class QIODevice;
struct png_struct_def;
struct png_info_def;

namespace tintovar::cli {

// Writes one PNG image into a device a line at a time, with libpng, so a
// page can be encoded while the scanner still reads its lower lines. Lines
// are red, green, blue pixels, 8 bits each, top line first.
class PngEncoder {
public:
    explicit PngEncoder(QIODevice& device);
    ~PngEncoder();

    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Writes the header of a `width` x `height` image at `resolution` dots
    // per inch.
    bool start(int width, int height, int resolution);
    bool addLine(const std::uint8_t* line);
    // Writes what libpng still holds and the image's end.
    bool finish();

    // What libpng reported when a call failed; empty otherwise.
    const QString& errorText() const { return m_errorText; }

private:
    // After a failure libpng's state is past use: every later call fails.
    bool isUsable() const { return m_info && m_errorText.isEmpty(); }

    static void keepError(png_struct_def* png, const char* message);
    static void ignoreWarning(png_struct_def* png, const char* message);
    static void writeBytes(png_struct_def* png, unsigned char* bytes, std::size_t length);
    static void flushDevice(png_struct_def* png);

    png_struct_def* m_png = nullptr;
    png_info_def* m_info = nullptr;
    // Where libpng's errors land: every call into libpng is made from a
    // member that set it first, with no object on its frame to destroy.
    std::jmp_buf m_failure;
    QString m_errorText;
};

} // namespace tintovar::cli
