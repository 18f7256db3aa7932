#include "res/StringTable.h"

#include <algorithm>
#include <array>

namespace tintovar::res {

namespace {

struct StringEntry {
    int id;
    const char* text;
};

// The status report keeps its trailing blank: the looked-up error text is
// appended after a line break, and the report has always ended that way.
constexpr std::array strings{
    StringEntry{stringId::NoPaperInFeeder, "No paper in Auto Document Feeder"},
    StringEntry{stringId::ScannerStatusReport,
                "Get scanner status\nAddress: %d, Type: %d, ScanMode: %d, ErrorCode: %d "},
    StringEntry{stringId::DescriptionSection, "DS"},
    StringEntry{stringId::DriverKey, "INTERFACE"},
};

} // namespace

QString loadString(int id)
{
    const auto found = std::ranges::find(strings, id, &StringEntry::id);
    if (found == strings.end())
        return {};
    return QString::fromUtf8(found->text);
}

} // namespace tintovar::res
