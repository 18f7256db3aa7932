/*
 * Checks preselectedScanner, which picks an index into the list of found scanner names for a
 * wanted name, and noScannerFoundText, the one-line message for when none is found.
 */
#include "scanner/ScannerChoice.h"

#include "platform/Folders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tintovar::scanner {
namespace {

struct ChoiceCase {
    QStringList names;
    const char* wanted;
    int index;
};

// An empty wanted name picks index 0, or −1 for an empty list. Otherwise the whole name must match
// in any case, with no prefixes and no trailing space, and among duplicates the last one wins, as
// with "twin" at index 2.
TEST(PreselectedScanner, IsTheFirstWithoutANameElseTheLastOfThatNameInAnyCase)
{
    const QStringList three{"Tintovar Flatbed", "Tintovar Flatbed ADF", "SANE Test Device"};
    const ChoiceCase cases[] = {
        {three, "", 0},
        {three, "Tintovar Flatbed ADF", 1},
        {three, "sane test DEVICE", 2},
        {three, "Tintovar", -1},
        {three, "Tintovar Flatbed ", -1},
        {{"Twin", "Other", "twin"}, "TWIN", 2},
        {{"", "Named"}, "", 0},
        {{}, "", -1},
        {{}, "Any", -1},
    };
    for (const ChoiceCase& choice : cases) {
        EXPECT_EQ(preselectedScanner(choice.names, QString::fromUtf8(choice.wanted)), choice.index)
            << choice.names.join('|').toStdString() << " / " << choice.wanted;
    }
}

TEST(NoScannerFoundText, NamesTheFolderSearchedAndHowToChooseAnother)
{
    const test::TemporaryFolder root;
    const QString text = noScannerFoundText(platform::Folders(root.path()));

    // The message names the twain_32 folder under the root it searched, and says how to choose
    // another root.
    EXPECT_TRUE(text.contains(root.path() + "twain_32/")) << text.toStdString();
    EXPECT_TRUE(text.contains("--root")) << text.toStdString();
    EXPECT_TRUE(text.contains("TINTOVAR_ROOT")) << text.toStdString();
    EXPECT_FALSE(text.contains('\n'));
}

} // namespace
} // namespace tintovar::scanner
