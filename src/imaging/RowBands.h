#pragma once

#include <functional>

namespace tintovar::imaging {

// Work over the rows of an image, given a band of them: rows
// [firstRow, endRow).
using RowBandWork = std::function<void(int firstRow, int endRow)>;

// Runs `work` over bands of rows that together cover [0, rowCount) once each,
// on the calling thread and on Qt's global thread pool at the same time, and
// returns when every band is done.
//
// The work is split only when each band gets at least `minimumRowsPerBand`
// rows and the pool has a thread to spare; otherwise the calling thread runs
// work(0, rowCount) alone. The calling thread always takes bands itself, so
// a pool that is busy with other work never holds it up, and no thread is
// started for a call: the pool keeps its threads between calls.
//
// Bands may run in any order and at the same time, so `work` must only
// touch its own rows.
void forEachRowBand(int rowCount, int minimumRowsPerBand, const RowBandWork& work);

// The fewest rows of `rowBytes` bytes that add up to `bytes`; at least 1.
int rowsCovering(long long bytes, int rowBytes);

} // namespace tintovar::imaging
