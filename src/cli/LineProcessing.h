#pragma once

#include "imaging/ImageRoutines.h"
#include "imaging/ToneTable.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tintovar::cli {

// What becomes of each scanned line as it arrives, in place: the colour
// library's ICC conversion when it is on, then the tone table, the order in
// which the main dialog's right-hand frame applies them. A line is red,
// green, blue pixels; the one table maps the three alike.
class LineProcessor {
public:
    LineProcessor() = default;
    LineProcessor(imaging::RowConversion conversion, std::optional<imaging::ToneTable> table);

    void process(std::span<std::uint8_t> line) const;

    bool converts() const { return static_cast<bool>(m_conversion); }
    bool mapsThroughTable() const { return m_table.has_value(); }

private:
    imaging::RowConversion m_conversion;
    std::optional<imaging::ToneTable> m_table;
};

} // namespace tintovar::cli
