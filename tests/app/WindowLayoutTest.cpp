/*
 * Checks the main dialog's layout once for each test parameter, 0 and 1, which the name generator
 * calls English and German and which are handed to the fixture's start(). The first test takes the
 * dialog's direct children that are not windows of their own. It compares the width each one's
 * text needs with the width it has, then checks that no two controls, group boxes aside, share any
 * pixel. The second test checks that each slider's groove, its label and its line edit are centred
 * on the same height, give or take a pixel.
 */
#include "MainDialogFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace tintovar::test {
namespace {

// The width a control needs to show its whole text.
int neededWidth(const QWidget& widget)
{
    const QFontMetrics metrics(widget.font());
    // A check box's size hint already counts its indicator and spacing besides the text, so the
    // text alone would ask too little.
    if (auto* check = qobject_cast<const QCheckBox*>(&widget))
        return check->sizeHint().width();
    if (auto* button = qobject_cast<const QPushButton*>(&widget)) {
        // The margin is asked of the button's own style and added on both sides: text 60 pixels
        // wide with a margin of 6 needs 72.
        const int margin = widget.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &widget);
        return metrics.horizontalAdvance(button->text()) + 2 * margin;
    }
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        return metrics.horizontalAdvance(label->text()) + 2 * label->margin();
    // Any other kind of control has no text to measure, and 0 makes the test skip it.
    return 0;
}

int availableWidth(const QWidget& widget)
{
    // A label's text lies inside its contents rectangle, which leaves out its frame; other
    // controls are judged by their full width.
    if (qobject_cast<const QLabel*>(&widget) != nullptr)
        return widget.contentsRect().width();
    return widget.width();
}

class WindowLayout : public MainDialogFixture, public testing::WithParamInterface<int> {};

TEST_P(WindowLayout, ShowsEveryTextWholeAndNoControlOverAnother)
{
    ASSERT_TRUE(start(GetParam()));
    QList<QWidget*> controls = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The dialogs the main dialog owns are windows of their own.
    controls.removeIf([](QWidget* child) { return child->isWindow(); });
    for (QWidget* control : controls) {
        if (neededWidth(*control) == 0)
            continue;
        EXPECT_LE(neededWidth(*control), availableWidth(*control))
            << control->objectName().toStdString() << " cuts its text";
    }
    // Group boxes hold other controls; everything else stands on its own.
    for (QWidget* control : controls) {
        for (QWidget* other : controls) {
            // Comparing the pointers visits each unordered pair once and never pairs a control
            // with itself.
            if (control >= other || qobject_cast<QGroupBox*>(control) || qobject_cast<QGroupBox*>(other))
                continue;
            EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                << control->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
        }
    }
}

TEST_P(WindowLayout, SlidersSitLevelWithTheirLabelsAndBoxes)
{
    ASSERT_TRUE(start(GetParam()));
    // Each row gives the ids of a label, its slider and its line edit, in that order, as
    // control<>() looks them up.
    const std::array<std::array<int, 3>, 5> rows{{{1067, 1021, 1045},
                                                  {1068, 1022, 1046},
                                                  {1069, 1023, 1047},
                                                  {1070, 1024, 1048},
                                                  {1071, 1030, 1049}}};
    for (const auto& [labelId, sliderId, boxId] : rows) {
        QSlider* slider = control<QSlider>(sliderId);
        // The style option is filled as the slider would fill it, so the style reports the groove
        // where it actually paints it.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.tickPosition = slider->tickPosition();
        const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                             QStyle::SC_SliderGroove, slider);
        const int boxCentre = control<QLineEdit>(boxId)->geometry().center().y();
        // The groove rectangle is in the slider's own coordinates, so the slider's y is added to
        // compare it with the box's centre in the dialog.
        EXPECT_NEAR(slider->y() + groove.center().y(), boxCentre, 1) << "slider " << sliderId;
        EXPECT_NEAR(control<QLabel>(labelId)->geometry().center().y(), boxCentre, 1) << "label " << labelId;
    }
}

INSTANTIATE_TEST_SUITE_P(SampleLanguages, WindowLayout, testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "English" : "German"; });

} // namespace
} // namespace tintovar::test
