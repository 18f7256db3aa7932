/*
 * Checks that loadString returns the stored text for the known ids and an empty QString for any
 * other id. It also checks that the status text works as a printf format with four ints.
 */
#include "res/StringTable.h"

#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using tintovar::res::loadString;
namespace stringId = tintovar::res::stringId;

TEST(StringTable, KnownIdsGiveTheirTexts)
{
    const std::vector<std::pair<int, QString>> cases{
        {11, QStringLiteral("No paper in Auto Document Feeder")},
        {12, QStringLiteral("Get scanner status\nAddress: %d, Type: %d, ScanMode: %d, ErrorCode: %d ")},
        {20, QStringLiteral("DS")},
        {21, QStringLiteral("INTERFACE")},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(loadString(id), text) << id;
}

TEST(StringTable, StatusReportFormatsWithItsTrailingBlank)
{
    // The loaded text serves as the format, so it must hold exactly four %d fields for the four
    // ints passed.
    const QString report = QString::asprintf(
        loadString(stringId::ScannerStatusReport).toUtf8().constData(), 1, 2, 3, -7);
    EXPECT_EQ(report, QStringLiteral("Get scanner status\nAddress: 1, Type: 2, ScanMode: 3, ErrorCode: -7 "));
}

TEST(StringTable, UnknownIdsGiveAnEmptyText)
{
    // Covers ids next to the known 11, 12, 20 and 21, together with 0 and a negative id.
    for (int id : {0, 1, 10, 13, 19, 22, -1})
        EXPECT_TRUE(loadString(id).isEmpty()) << id;
}

} // namespace
