#pragma once

#include "imaging/DibImage.h"
#include "imaging/ToneTable.h"

#include <cstdint>
#include <functional>

// The steps that turn a scanned page into the images the main dialog shows.
// Scanned pages arrive as top-down lines of red, green, blue pixels; images
// are kept bottom-up in blue, green, red order (see DibImage).
namespace tintovar::imaging {

// Exchanges the first and third byte of every pixel (red and blue) and
// reverses the order of the rows of a width x height image whose rows are
// dibStride(width) bytes apart. Padding bytes are left as they are.
//
// The rows are exchanged pairwise in place, so no temporary block is needed
// and the routine cannot run out of memory.
void ImageProcess(std::uint8_t* pixels, int width, int height);
void ImageProcess(DibImage& image);

// Reverses the order of the rows only; otherwise as ImageProcess.
void ImageFlip(std::uint8_t* pixels, int width, int height);
void ImageFlip(DibImage& image);

// Copies line r of a top-down page buffer (lines `bytesPerLine` apart, each
// starting with width x 3 pixel bytes) to memory row r of `image`, so memory
// row 0 holds the top line, still red, green, blue. The padding of every row
// is set to zero. `image` keeps its memory when it is already width x height;
// otherwise it is made anew. Returns false, leaving `image` null, when the
// memory cannot be had or the geometry is not valid.
bool copyScanBufferToImage(const std::uint8_t* buffer, int width, int height, int bytesPerLine,
                           DibImage& image);

// Converts the `pixelCount` red, green, blue pixels of one row in place; the
// colour library's row conversion has this shape.
using RowConversion = std::function<void(std::uint8_t* row, int pixelCount)>;

// How a row conversion may be called.
enum class ConversionThreads {
    // One row at a time, top line first, on the calling thread. The only safe
    // choice for a conversion that keeps state between calls.
    One,
    // Bands of rows on the calling thread and on the thread pool at once (see
    // forEachRowBand): for a conversion that may be called from several
    // threads at the same time and treats every row alike.
    Several,
};

// Converts every memory row of `image` in place with `convertRow`, each row
// once; memory row 0 comes first when `threads` is One.
void convertImageRows(DibImage& image, const RowConversion& convertRow, ConversionThreads threads);

// The image of a scanned page: the buffer's lines copied into a new image,
// each converted by `convertRow` when one is given (while the pixels are
// still red, green, blue; top line first when `threads` is One), then put
// into image order by ImageProcess. Null when the buffer is null or the
// memory cannot be had.
DibImage imageFromScanBuffer(const std::uint8_t* buffer, int width, int height, int bytesPerLine,
                             const RowConversion& convertRow = {},
                             ConversionThreads threads = ConversionThreads::One);

// Makes `target` the image `source` with every pixel byte replaced by
// table[byte]; blue, green and red go through the same table. `target` keeps
// its memory when it already has the source's geometry, its padding ends up
// zero, and its rows are bottom-up like the source's. A null source makes
// the target null. Returns false, leaving `target` null, when a new target
// is needed and its memory cannot be had.
//
// A page-sized image is mapped in bands on both cores (forEachRowBand).
bool mapThroughToneTable(const DibImage& source, const ToneTable& table, DibImage& target);

} // namespace tintovar::imaging
