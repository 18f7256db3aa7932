#include "MainDialogFixture.h"

#include "imaging/ImageRoutines.h"
#include "imaging/ToneTable.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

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
        ASSERT_FALSE(dialog->adjustedImage().isNull());
    }

    QLineEdit* box(int id) const { return control<QLineEdit>(id); }
    QSlider* slider(int id) const { return control<QSlider>(id); }

    // Types into a box as a user does: select all, then the keys.
    void typeInto(int id, const QString& text)
    {
        box(id)->setFocus();
        box(id)->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box(id), Qt::Key_Backspace);
        else
            QTest::keyClicks(box(id), text);
    }

    void leaveGammaBox()
    {
        box(1049)->setFocus();
        ASSERT_TRUE(box(1049)->hasFocus());
        control<QPushButton>(1002)->setFocus();
        ASSERT_FALSE(box(1049)->hasFocus());
    }

    // The adjusted picture the five current slider positions stand for.
    bool adjustedFollowsTheSliders() const
    {
        imaging::ToneTable table;
        imaging::BuildToneTable(table, slider(1021)->value() + 100, slider(1022)->value() + 100,
                                slider(1023)->value(), slider(1024)->value(),
                                slider(1030)->value() * 10.0f);
        imaging::DibImage expected;
        if (!imaging::mapThroughToneTable(dialog->sourceImage(), table, expected))
            return false;
        const imaging::DibImage& adjusted = dialog->adjustedImage();
        return std::equal(expected.pixels(), expected.pixels() + expected.sizeInBytes(),
                          adjusted.pixels());
    }
};

struct TypingCase {
    int box;
    int slider;
    const char* typed;
    const char* shown;
    int position;
};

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
    typeInto(1047, "");
    EXPECT_EQ(box(1047)->text(), "");
    EXPECT_EQ(slider(1023)->value(), 0);
    const imaging::DibImage& adjusted = dialog->adjustedImage();
    for (int row = 0; row < adjusted.height(); row += 97)
        for (int byte = 0; byte < adjusted.pixelBytesPerRow(); ++byte)
            ASSERT_EQ(adjusted.row(row)[byte], 255) << "row " << row << " byte " << byte;
}

TEST_F(Adjusting, TheGammaBoxNeverHoldsMoreThanThreeCharacters)
{
    box(1049)->setFocus();
    box(1049)->setCursorPosition(0);
    QTest::keyClick(box(1049), Qt::Key_1);
    EXPECT_EQ(box(1049)->text(), "11.");
    QTest::keyClicks(box(1049), "99");
    EXPECT_EQ(box(1049)->text(), "11.");
    EXPECT_EQ(slider(1030)->value(), 10) << "typing alone sets no gamma";
}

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

INSTANTIATE_TEST_SUITE_P(Texts, LeavingTheGammaBox,
                         testing::Values(GammaCase{"0", 1, "0.1"}, GammaCase{"-1", 1, "0.1"},
                                         GammaCase{"abc", 1, "0.1"}, GammaCase{"10", 30, "3.0"},
                                         GammaCase{"3.5", 30, "3.0"}, GammaCase{".5", 5, "0.5"},
                                         GammaCase{".15", 1, "0.1"}, GammaCase{"2.2", 22, "2.2"}));

TEST_F(Adjusting, MovingASliderRewritesEveryBoxAndTheRightFrame)
{
    box(1045)->setText("scribble");  // a program write the rules never saw
    const QByteArray before(reinterpret_cast<const char*>(dialog->adjustedImage().pixels()),
                            static_cast<int>(dialog->adjustedImage().sizeInBytes()));
    slider(1021)->setFocus();
    QTest::keyClick(slider(1021), Qt::Key_Right);
    QTest::keyClick(slider(1021), Qt::Key_PageUp);

    EXPECT_EQ(slider(1021)->value(), 11);
    EXPECT_EQ(box(1045)->text(), "11");
    EXPECT_EQ(box(1049)->text(), "1.0");
    EXPECT_TRUE(adjustedFollowsTheSliders());
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(dialog->adjustedImage().pixels()),
                         static_cast<int>(dialog->adjustedImage().sizeInBytes())),
              before);

    // A click on the channel moves by a page, as a drag does step by step.
    QSlider* gamma = slider(1030);
    QTest::mouseClick(gamma, Qt::LeftButton, {}, QPoint(gamma->width() - 3, gamma->height() / 2));
    EXPECT_GT(gamma->value(), 10);
    EXPECT_EQ(box(1049)->text(), QString::number(gamma->value() / 10.0, 'f', 1));
    EXPECT_TRUE(adjustedFollowsTheSliders());
}

TEST_F(Adjusting, ResetBringsBackTheIdentity)
{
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
    EXPECT_TRUE(std::equal(source.pixels(), source.pixels() + source.sizeInBytes(),
                           dialog->adjustedImage().pixels()));
}

TEST_F(Adjusting, ClosingSavesTheSliderPositions)
{
    typeInto(1045, "-20");
    typeInto(1049, "2.5");
    leaveGammaBox();
    QTest::mouseClick(control<QPushButton>(2), Qt::LeftButton);
    EXPECT_EQ(readFile(flatbedFolder() + "TintovarValue.ini"),
              "[SaveCustom]\nScanTimes=1\nBrightness=-20\nContrast=0\nHighlight=255\nShadow=0\n"
              "Gamma=25\n");
}

} // namespace
} // namespace tintovar::test
