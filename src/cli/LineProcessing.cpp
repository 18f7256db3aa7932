#include "cli/LineProcessing.h"

#include <utility>

namespace tintovar::cli {

LineProcessor::LineProcessor(imaging::RowConversion conversion, std::optional<imaging::ToneTable> table)
    : m_conversion(std::move(conversion))
    , m_table(std::move(table))
{
}

void LineProcessor::process(std::span<std::uint8_t> line) const
{
    if (m_conversion)
        m_conversion(line.data(), static_cast<int>(line.size() / 3));
    if (!m_table)
        return;
    const imaging::ToneTable& table = *m_table;
    for (std::uint8_t& byte : line)
        byte = table[byte];
}

} // namespace tintovar::cli
