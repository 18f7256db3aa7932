/*
 * Checks the dialog templates returned by dialogTemplate against fixed figures: the order, ids and
 * kinds of the main dialog's controls, selected texts, styles and rectangles, each template's
 * header, and the full control lists of the three small dialogs. A cross-check then requires, for
 * every template, unique control ids and controls lying inside the dialog's own width and height.
 * A death test requires an id with no template to end the program with a message naming that id.
 */
#include "res/DialogTemplates.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tintovar::res;

TEST(DialogTemplates, MainDialogListsItsControlsInTemplateOrder)
{
    using enum ControlKind;
    // Each pair is the id and kind expected at that position, so the vector index matches the
    // index into main.controls.
    const std::vector<std::pair<int, ControlKind>> expected{
        {1010, Frame},      {1002, DefaultButton}, {2, PushButton},    {1009, Frame},
        {1042, PushButton}, {1072, GroupBox},      {1019, PushButton}, {1050, GroupBox},
        {1067, Label},      {1068, Label},         {1069, Label},      {1070, Label},
        {1071, Label},      {1021, Slider},        {1022, Slider},     {1023, Slider},
        {1024, Slider},     {1030, Slider},        {1045, Edit},       {1046, Edit},
        {1047, Edit},       {1048, Edit},          {1049, Edit},       {1066, PushButton},
        {1012, ComboBox},   {1074, Label},         {1075, CheckBox},
    };
    const DialogTemplate& main = dialogTemplate(dialog::Main);
    // ASSERT rather than EXPECT, so a short list stops the test before the loop indexes past its
    // end.
    ASSERT_EQ(main.controls.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(main.controls[index].id, expected[index].first);
        EXPECT_EQ(main.controls[index].kind, expected[index].second);
    }
}

TEST(DialogTemplates, MainDialogTextsAndStylesFollowTheLayout)
{
    const DialogTemplate& main = dialogTemplate(dialog::Main);
    // Looks up a control by id; a missing id records a failure and returns the first control so
    // the caller still has a reference to read.
    auto find = [&](int id) -> const ControlTemplate& {
        for (const ControlTemplate& control : main.controls) {
            if (control.id == id)
                return control;
        }
        ADD_FAILURE() << "no control " << id;
        return main.controls.front();
    };
    EXPECT_STREQ(find(id::PresetGroup).text, "Custom Management");
    EXPECT_STREQ(find(id::AdjustmentGroup).text, "Adjustment");
    EXPECT_STREQ(find(id::HighlightLabel).text, "Highlight:");
    EXPECT_STREQ(find(id::ApplyIcc).text, "ApplyICC");
    EXPECT_STREQ(find(id::Scan).text, "");
    // Styles are compared as unsigned flag sets, so AlignCentre | MultiLine fails if either flag
    // is missing or another one is set.
    EXPECT_EQ(find(id::PresetLabel).style, unsigned{AlignRight});
    EXPECT_EQ(find(id::BrightnessEdit).style, unsigned{AlignCentre | MultiLine});
    EXPECT_EQ(find(id::GammaEdit).style, unsigned{AlignCentre});

    const ControlTemplate& combo = find(id::PresetChoice);
    // Packing the four figures into vectors makes a failure print the whole rectangle rather than
    // one number.
    EXPECT_EQ((std::vector{combo.x, combo.y, combo.width, combo.height}),
              (std::vector{303, 246, 59, 84}));
    const ControlTemplate& adjusted = find(id::AdjustedFrame);
    EXPECT_EQ((std::vector{adjusted.x, adjusted.y, adjusted.width, adjusted.height}),
              (std::vector{424, 12, 218, 283}));
}

// One template's expected header, given as a test parameter.
struct DialogHeader {
    int id;
    std::string caption;
    std::string font;
    int width;
    int height;
    unsigned style;
};

// Gives googletest a short name for the parameter, such as "template 144", in failure messages.
void PrintTo(const DialogHeader& item, std::ostream* out)
{
    *out << "template " << item.id;
}

class DialogHeaders : public testing::TestWithParam<DialogHeader> {};

TEST_P(DialogHeaders, CaptionFontAndSize)
{
    const DialogHeader& expected = GetParam();
    const DialogTemplate& actual = dialogTemplate(expected.id);
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.caption, expected.caption);
    EXPECT_EQ(actual.fontFamily, expected.font);
    // All four templates use an 8-point font, so the size is not a parameter.
    EXPECT_EQ(actual.pointSize, 8);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.style, expected.style);
}

INSTANTIATE_TEST_SUITE_P(
    AllTemplates, DialogHeaders,
    testing::Values(
        DialogHeader{129, "Scanner", "Microsoft Sans Serif", 651, 331,
                     SystemMenu | MinimizeBox | MaximizeBox},
        DialogHeader{135, "Select Scanner", "Microsoft Sans Serif", 112, 174, DialogStyleNone},
        DialogHeader{144, "List", "MS Shell Dlg", 122, 130, SystemMenu},
        DialogHeader{1063, "WarmUP", "MS Shell Dlg", 181, 74, SystemMenu}),
    [](const testing::TestParamInfo<DialogHeader>& info) {
        // Names each instance after its id, for example Template1063.
        return "Template" + std::to_string(info.param.id);
    });

TEST(DialogTemplates, SmallDialogsHoldExactlyTheirControls)
{
    // The rectangle is given as four separate ints to match the template's x, y, width and height
    // fields.
    struct Expected {
        int id;
        ControlKind kind;
        std::string text;
        int x, y, width, height;
    };
    using enum ControlKind;
    const std::vector<std::pair<int, std::vector<Expected>>> cases{
        {dialog::ScannerList,
         {{1016, ListBox, "", 7, 7, 98, 135}, {1, DefaultButton, "OK", 30, 153, 50, 14}}},
        {dialog::PresetList,
         {{1, DefaultButton, "OK", 7, 109, 50, 14},
          {2, PushButton, "Cancel", 64, 109, 50, 14},
          {1054, ListBox, "", 7, 7, 108, 101}}},
        {dialog::WarmUp, {{1025, Label, "Warming Up", 22, 23, 138, 11}}},
    };
    for (const auto& [dialogId, controls] : cases) {
        const DialogTemplate& actual = dialogTemplate(dialogId);
        // Streaming dialogId names the dialog whose control count is wrong; the ASSERT also keeps
        // the inner loop from indexing past the end.
        ASSERT_EQ(actual.controls.size(), controls.size()) << dialogId;
        for (std::size_t index = 0; index < controls.size(); ++index) {
            SCOPED_TRACE(testing::Message() << dialogId << " control " << index);
            const ControlTemplate& control = actual.controls[index];
            EXPECT_EQ(control.id, controls[index].id);
            EXPECT_EQ(control.kind, controls[index].kind);
            EXPECT_EQ(control.text, controls[index].text);
            EXPECT_EQ((std::vector{control.x, control.y, control.width, control.height}),
                      (std::vector{controls[index].x, controls[index].y, controls[index].width,
                                   controls[index].height}));
        }
    }
    // Expected has no style field, so the warm-up label's centring is checked on its own here.
    EXPECT_EQ(dialogTemplate(dialog::WarmUp).controls[0].style, unsigned{AlignCentre});
}

// Controls are found by id, so a repeated id would hide one of them, and a
// control outside the dialog would never be seen.
TEST(DialogTemplates, EveryControlHasAUniqueIdAndFitsItsDialog)
{
    for (int dialogId : {dialog::Main, dialog::ScannerList, dialog::PresetList, dialog::WarmUp}) {
        const DialogTemplate& dialog = dialogTemplate(dialogId);
        std::set<int> ids;
        for (const ControlTemplate& control : dialog.controls) {
            SCOPED_TRACE(testing::Message() << dialogId << " control " << control.id);
            // insert returns false in second when the id was already seen in this dialog.
            EXPECT_TRUE(ids.insert(control.id).second);
            EXPECT_GE(control.x, 0);
            EXPECT_GE(control.y, 0);
            // x plus width must not pass the dialog's width; both are in dialog units.
            EXPECT_LE(control.x + control.width, dialog.width);
            EXPECT_LE(control.y + control.height, dialog.height);
        }
    }
}

TEST(DialogTemplatesDeathTest, UnknownTemplateIdStopsTheProgram)
{
    // The threadsafe style re-executes the test binary for the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against what the dying process writes to stderr.
    EXPECT_DEATH(dialogTemplate(130), "no dialog template 130");
}

} // namespace
