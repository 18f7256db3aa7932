/*
 * Drives the main dialog's adjustment controls after one scan, as a user does, and checks each
 * outcome against a tone table built from the current slider positions. Boxes 1045 to 1048 are
 * tied to sliders 1021 to 1024, and box 1049 is tied to slider 1030. The first four boxes move
 * their sliders while typing, but the gamma box sets its slider only when the focus leaves it. The
 * cases cover clamping, junk input, long pastes, the context menu, reset, saving on close, and a
 * count showing that each change builds the tone table exactly once.
 */
#include "MainDialogFixture.h"

#include "imaging/ImageRoutines.h"
#include "imaging/ToneTable.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>

namespace tintovar::test {
namespace {

// A dialog after one scan of the sample flatbed, conversion off, shown and
// active so focus moves as it does for a user.
class Adjusting : public MainDialogFixture {
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        setApplyIcc(flatbedFolder(), false);
        setDriverSetting(flatbedFolder(), "LampStatus", "1");
        ASSERT_TRUE(start(0));
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        scan();
        // Every test starts from a dialog that already has an adjusted picture to compare against.
        ASSERT_FALSE(dialog->adjustedImage().isNull());
    }

    // Looks up controls by their template id; both return null for an id of another type.
    QLineEdit* box(int id) const { return control<QLineEdit>(id); }
    QSlider* slider(int id) const { return control<QSlider>(id); }

    // Types into a box as a user does: select all, then the keys.
    void typeInto(int id, const QString& text)
    {
        // Selecting all first makes the typed keys replace the whole text. An empty text becomes
        // one Backspace over the selection, because keyClicks with an empty string sends nothing.
        box(id)->setFocus();
        box(id)->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box(id), Qt::Key_Backspace);
        else
            QTest::keyClicks(box(id), text);
    }

    void leaveGammaBox()
    {
        // Focusing the gamma box first makes the move to button 1002 a real focus-out. The
        // assertions catch a focus change that did not happen.
        box(1049)->setFocus();
        ASSERT_TRUE(box(1049)->hasFocus());
        control<QPushButton>(1002)->setFocus();
        ASSERT_FALSE(box(1049)->hasFocus());
    }

    // The adjusted picture the five current slider positions stand for.
    bool adjustedFollowsTheSliders() const
    {
        imaging::ToneTable table;
        // The sliders hold brightness and contrast offset by -100, and gamma in tenths. For
        // example, brightness 0, contrast 0 and gamma 10 pass 100, 100 and 100.0f.
        imaging::BuildToneTable(table, slider(1021)->value() + 100, slider(1022)->value() + 100,
                                slider(1023)->value(), slider(1024)->value(),
                                slider(1030)->value() * 10.0f);
        imaging::DibImage expected;
        if (!imaging::mapThroughToneTable(dialog->sourceImage(), table, expected))
            return false;
        const imaging::DibImage& adjusted = dialog->adjustedImage();
        // Compares the adjusted bytes against the whole buffer of the expected picture.
        return std::equal(expected.pixels(), expected.pixels() + expected.sizeInBytes(),
                          adjusted.pixels());
    }
};

// One typing case: the box and its slider, what is typed, what the box shows afterwards, and where
// the slider ends up.
struct TypingCase {
    int box;
    int slider;
    const char* typed;
    const char* shown;
    int position;
};

// Lets gtest name each case by its box id and typed text.
void PrintTo(const TypingCase& typing, std::ostream* out)
{
    *out << typing.box << " \"" << typing.typed << '"';
}

class TypingIntoABox : public Adjusting, public testing::WithParamInterface<TypingCase> {};

TEST_P(TypingIntoABox, SetsItsSliderWithinRange)
{
    typeInto(GetParam().box, QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(box(GetParam().box)->text(), GetParam().shown);
    EXPECT_EQ(slider(GetParam().slider)->value(), GetParam().position);
    EXPECT_TRUE(adjustedFollowsTheSliders());
}

// "150" clamps to 100 and "-150" to -100 in the brightness box. "--5" keeps a single minus sign.
// "007" drops its leading zeros. "300" and "999" clamp to 255. "12a" stops at the letter.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypingIntoABox,
    testing::Values(TypingCase{1045, 1021, "150", "100", 100},
                    TypingCase{1045, 1021, "-150", "-100", -100},
                    TypingCase{1046, 1022, "-42", "-42", -42},
                    TypingCase{1045, 1021, "--5", "-5", -5},
                    TypingCase{1047, 1023, "007", "7", 7},
                    TypingCase{1047, 1023, "300", "255", 255},
                    TypingCase{1047, 1023, "12a", "12", 12},
                    TypingCase{1048, 1024, "64", "64", 64},
                    TypingCase{1048, 1024, "999", "255", 255}));

TEST_F(Adjusting, ClearingTheHighlightBoxTurnsThePictureWhite)
{
    // An empty box is allowed to stay empty while its slider goes to 0.
    typeInto(1047, "");
    EXPECT_EQ(box(1047)->text(), "");
    EXPECT_EQ(slider(1023)->value(), 0);
    const imaging::DibImage& adjusted = dialog->adjustedImage();
    // Checks every 97th row, and only the pixel bytes of each row, so row padding is never read.
    for (int row = 0; row < adjusted.height(); row += 97)
        for (int byte = 0; byte < adjusted.pixelBytesPerRow(); ++byte)
            ASSERT_EQ(adjusted.row(row)[byte], 255) << "row " << row << " byte " << byte;
}

TEST_F(Adjusting, TheGammaBoxNeverHoldsMoreThanThreeCharacters)
{
    box(1049)->setFocus();
    // The box shows "1.0" here. Inserting 1 at the start gives "11.0", which is cut back to three
    // characters, "11.". The two further digits then find no room.
    box(1049)->setCursorPosition(0);
    QTest::keyClick(box(1049), Qt::Key_1);
    EXPECT_EQ(box(1049)->text(), "11.");
    QTest::keyClicks(box(1049), "99");
    EXPECT_EQ(box(1049)->text(), "11.");
    EXPECT_EQ(slider(1030)->value(), 10) << "typing alone sets no gamma";
}

// One gamma case: the text typed, the slider position after the focus leaves, and the text
// rewritten from that position.
struct GammaCase {
    const char* typed;
    int position;
    const char* shown;
};

void PrintTo(const GammaCase& gamma, std::ostream* out)
{
    *out << '"' << gamma.typed << '"';
}

class LeavingTheGammaBox : public Adjusting, public testing::WithParamInterface<GammaCase> {};

TEST_P(LeavingTheGammaBox, SetsTheGammaAndRebuilds)
{
    typeInto(1049, QString::fromLatin1(GetParam().typed));
    leaveGammaBox();
    EXPECT_EQ(slider(1030)->value(), GetParam().position);
    EXPECT_EQ(box(1049)->text(), GetParam().shown);
    EXPECT_TRUE(adjustedFollowsTheSliders());
}

// "0", "-1" and "abc" give the lower bound 1 ("0.1"). "10" and "3.5" clamp to 30 ("3.0"). ".15" is
// cut to ".1" by the three-character limit, so it gives 1. "2.2" gives 22.
INSTANTIATE_TEST_SUITE_P(Texts, LeavingTheGammaBox,
                         testing::Values(GammaCase{"0", 1, "0.1"}, GammaCase{"-1", 1, "0.1"},
                                         GammaCase{"abc", 1, "0.1"}, GammaCase{"10", 30, "3.0"},
                                         GammaCase{"3.5", 30, "3.0"}, GammaCase{".5", 5, "0.5"},
                                         GammaCase{".15", 1, "0.1"}, GammaCase{"2.2", 22, "2.2"}));

TEST_F(Adjusting, MovingASliderRewritesEveryBoxAndTheRightFrame)
{
    // setText bypasses the typing rules, so the slider move must overwrite this junk.
    box(1045)->setText("scribble");  // a program write the rules never saw
    const QByteArray before(reinterpret_cast<const char*>(dialog->adjustedImage().pixels()),
                            static_cast<int>(dialog->adjustedImage().sizeInBytes()));
    slider(1021)->setFocus();
    QTest::keyClick(slider(1021), Qt::Key_Right);
    QTest::keyClick(slider(1021), Qt::Key_PageUp);

    // From 0, one step right and one page up give 11.
    EXPECT_EQ(slider(1021)->value(), 11);
    EXPECT_EQ(box(1045)->text(), "11");
    // Every box is rewritten, including the gamma box, whose slider did not move.
    EXPECT_EQ(box(1049)->text(), "1.0");
    EXPECT_TRUE(adjustedFollowsTheSliders());
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(dialog->adjustedImage().pixels()),
                         static_cast<int>(dialog->adjustedImage().sizeInBytes())),
              before);

    // A click on the channel moves by a page, as a drag does step by step.
    QSlider* gamma = slider(1030);
    // A click near the right end of the channel moves the slider a page toward that end. The box
    // then shows the value in tenths, so 20 shows as "2.0".
    QTest::mouseClick(gamma, Qt::LeftButton, {}, QPoint(gamma->width() - 3, gamma->height() / 2));
    EXPECT_GT(gamma->value(), 10);
    EXPECT_EQ(box(1049)->text(), QString::number(gamma->value() / 10.0, 'f', 1));
    EXPECT_TRUE(adjustedFollowsTheSliders());
}

// One paste case: the box and its slider, the character repeated in the clipboard, and the box
// text after the paste.
struct PasteCase {
    int box;
    int slider;
    QChar filler;
    const char* shown;
    int position;  // the slider's position after the paste
};

void PrintTo(const PasteCase& paste, std::ostream* out)
{
    *out << paste.box;
}

class PastingALongText : public Adjusting, public testing::WithParamInterface<PasteCase> {};

TEST_P(PastingALongText, IsTakenInOneGoAndKeepsTheRules)
{
    const PasteCase& paste = GetParam();
    // A clipboard text of 100000 characters, pasted over a full selection with Ctrl+V.
    QApplication::clipboard()->setText(QString(100000, paste.filler));
    box(paste.box)->setFocus();
    box(paste.box)->selectAll();
    QTest::keyClick(box(paste.box), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(box(paste.box)->text(), paste.shown);
    EXPECT_EQ(slider(paste.slider)->value(), paste.position);
    EXPECT_TRUE(adjustedFollowsTheSliders());
}

// Nines clamp to 100, and sevens and fives clamp to 255. A run of x's leaves "0" with the slider
// at 0.
INSTANTIATE_TEST_SUITE_P(Boxes, PastingALongText,
                         testing::Values(PasteCase{1045, 1021, u'9', "100", 100},
                                         PasteCase{1046, 1022, u'x', "0", 0},
                                         PasteCase{1047, 1023, u'7', "255", 255},
                                         PasteCase{1048, 1024, u'5', "255", 255},
                                         // The gamma box keeps three characters and
                                         // waits for the focus to leave.
                                         PasteCase{1049, 1030, u'2', "222", 10}));

TEST_F(Adjusting, TheGammaBoxKeepsItsTextThroughItsContextMenuAndPastesFromIt)
{
    QApplication::clipboard()->setText(QStringLiteral("2.5"));
    // The gamma slider stays at 10 after this, because typing alone sets no gamma.
    typeInto(1049, "2");
    // A right click reaches a widget as this event; the offscreen platform
    // does not make it from the mouse button itself.
    const QPoint where = box(1049)->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, where, box(1049)->mapToGlobal(where));
    QCoreApplication::sendEvent(box(1049), &rightClick);
    // The menu is still open after sendEvent returns, so it can be found as the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "a right click opens the box's menu";
    EXPECT_EQ(slider(1030)->value(), 10) << "opening the menu is no focus loss";
    EXPECT_EQ(box(1049)->text(), "2");

    const QList<QAction*> actions = menu->actions();
    const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
        // Removes the '&' mnemonic markers and matches on the start, so "&Paste" followed by any
        // shortcut text is found.
        return action->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste"));
    });
    ASSERT_NE(paste, actions.end());
    // Selecting all makes the paste replace the "2" rather than insert beside it.
    box(1049)->selectAll();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*paste).center());
    // Choosing the action closes the menu. The pasted 2.5 still waits for the focus to leave.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(box(1049)->text(), "2.5");
    EXPECT_EQ(slider(1030)->value(), 10);

    leaveGammaBox();
    // Leaving the box applies 2.5 as 25 tenths.
    EXPECT_EQ(slider(1030)->value(), 25);
    EXPECT_TRUE(adjustedFollowsTheSliders());
}

// Counts the tone tables built: one for each time the right picture is built.
class CountingDialog : public app::CScannerDlg {
public:
    using CScannerDlg::CScannerDlg;

    // Counts each call and then delegates, so the picture is built exactly as the real dialog
    // builds it.
    void BuildToneTable(imaging::ToneTable& table, int brightness, int contrast, int highlight,
                        int shadow, float gamma) override
    {
        ++tablesBuilt;
        CScannerDlg::BuildToneTable(table, brightness, contrast, highlight, shadow, gamma);
    }

    int tablesBuilt = 0;
};

// One user action on the dialog. Its name serves both as the test-name suffix and in gtest output.
struct ChangeCase {
    const char* name;
    std::function<void(MainDialogFixture&)> change;
};

void PrintTo(const ChangeCase& change, std::ostream* out)
{
    *out << change.name;
}

// The Adjusting dialog, made as one that counts the tone tables it builds.
class OneChange : public Adjusting, public testing::WithParamInterface<ChangeCase> {
protected:
    OneChange()
    {
        // The fixture's constructor runs before SetUp, so SetUp's start() already creates the
        // counting dialog.
        makeDialog = [this] {
            return std::make_unique<CountingDialog>(platform::Folders(root.path()), messages);
        };
    }
};

TEST_P(OneChange, BuildsTheRightPictureOnceAsItsLastRuleAsks)
{
    // This cast holds because makeDialog above made the dialog a CountingDialog.
    auto& counting = static_cast<CountingDialog&>(*dialog);
    // SetUp's scan already built tables, so only those built by the change itself are counted.
    counting.tablesBuilt = 0;

    GetParam().change(*this);

    EXPECT_EQ(counting.tablesBuilt, 1);
    EXPECT_TRUE(adjustedFollowsTheSliders());
    // None of the changes may move combo box 1012 off its first entry.
    EXPECT_EQ(control<QComboBox>(1012)->currentIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OneChange,
    testing::Values(
        ChangeCase{"SliderKey",
                   [](MainDialogFixture& fixture) {
                       // The key event is sent straight to the slider, which need not have the
                       // focus.
                       QTest::keyClick(fixture.control<QSlider>(1024), Qt::Key_PageUp);
                   }},
        ChangeCase{"HighlightDigit",
                   [](MainDialogFixture& fixture) {
                       fixture.control<QLineEdit>(1047)->setFocus();
                       fixture.control<QLineEdit>(1047)->selectAll();
                       QTest::keyClick(fixture.control<QLineEdit>(1047), Qt::Key_7);
                   }},
        ChangeCase{"GammaFocusLoss",
                   [](MainDialogFixture& fixture) {
                       auto* gamma = fixture.control<QLineEdit>(1049);
                       gamma->setFocus();
                       gamma->selectAll();
                       QTest::keyClicks(gamma, "2.2");
                       // Moving the focus to the button is the focus loss that applies 2.2.
                       fixture.control<QPushButton>(1002)->setFocus();
                   }},
        ChangeCase{"Reset",
                   [](MainDialogFixture& fixture) {
                       QTest::mouseClick(fixture.control<QPushButton>(1066), Qt::LeftButton);
                   }},
        ChangeCase{"ApplyIcc",
                   [](MainDialogFixture& fixture) {
                       QTest::mouseClick(fixture.control<QCheckBox>(1075), Qt::LeftButton);
                   }},
        ChangeCase{"ScanAgain", [](MainDialogFixture& fixture) { fixture.scan(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Adjusting, ResetBringsBackTheIdentity)
{
    // Gives several controls values away from neutral, so the reset has something to undo.
    typeInto(1045, "40");
    typeInto(1048, "30");
    typeInto(1049, "2.0");
    leaveGammaBox();
    QTest::mouseClick(control<QPushButton>(1066), Qt::LeftButton);

    EXPECT_EQ(slider(1021)->value(), 0);
    EXPECT_EQ(slider(1024)->value(), 0);
    EXPECT_EQ(slider(1030)->value(), 10);
    EXPECT_EQ(box(1045)->text(), "0");
    EXPECT_EQ(box(1049)->text(), "1.0");
    const imaging::DibImage& source = dialog->sourceImage();
    // After the reset, the tone table is the identity, so the adjusted bytes equal the source
    // bytes.
    EXPECT_TRUE(std::equal(source.pixels(), source.pixels() + source.sizeInBytes(),
                           dialog->adjustedImage().pixels()));
}

TEST_F(Adjusting, ClosingSavesTheSliderPositions)
{
    typeInto(1045, "-20");
    typeInto(1049, "2.5");
    leaveGammaBox();
    // Button 2 closes the dialog. Closing writes TintovarValue.ini, with gamma stored in tenths,
    // so 2.5 is saved as 25.
    QTest::mouseClick(control<QPushButton>(2), Qt::LeftButton);
    EXPECT_EQ(readFile(flatbedFolder() + "TintovarValue.ini"),
              "[SaveCustom]\nScanTimes=1\nBrightness=-20\nContrast=0\nHighlight=255\nShadow=0\n"
              "Gamma=25\n");
}

} // namespace
} // namespace tintovar::test
